/*
 * Turns a KeyInfo and a point in time into translated texts about a key, keeping no state between
 * calls. keyRowText gives the one form of the user id that the sentence and spoken forms reuse.
 * unusableKeyReason, expiryWarning and isUncertified decide a key's condition; keyToolTip and
 * keySpokenText only word those decisions, so a rule changed there changes both.
 */
#include "keytexts.h"

#include "cryptcontext.h"
#include "isolate.h"

#include <QCoreApplication>

QString keyRowText(const KeyInfo &info)
{
    return velmora::displaySafe(info.name) + QLatin1String(" <") + velmora::displaySafe(info.email) + QLatin1Char('>');
}

QString keySentenceName(const KeyInfo &info)
{
    return velmora::isolated(keyRowText(info));
}

QString expiryText(const QDateTime &expires)
{
    // An invalid date stands for no expiry. The day is taken in UTC, so it reads the same in every
    // time zone.
    return expires.isValid() ? expires.toUTC().date().toString(Qt::ISODate)
                             : QCoreApplication::translate("KeyList", "never");
}

QString validityText(int validity)
{
    switch (validity) {
    case GPGME_VALIDITY_ULTIMATE:
        return QCoreApplication::translate("KeyList", "ultimate");
    case GPGME_VALIDITY_FULL:
        return QCoreApplication::translate("KeyList", "full");
    case GPGME_VALIDITY_MARGINAL:
        return QCoreApplication::translate("KeyList", "marginal");
    case GPGME_VALIDITY_NEVER:
        return QCoreApplication::translate("KeyList", "never valid");
    case GPGME_VALIDITY_UNDEFINED:
        return QCoreApplication::translate("KeyList", "undefined");
    // Validity is a plain int, so values outside the listed ones also land here.
    default:
        return QCoreApplication::translate("KeyList", "unknown");
    }
}

QString unusableKeyReason(const KeyInfo &info)
{
    QString reason;
    // The first match wins: a key both revoked and expired is reported as revoked. A missing
    // encryption subkey is named only when nothing more specific applies.
    if (info.revoked)
        reason = QCoreApplication::translate("KeyList", "the key has been revoked.");
    else if (info.expired)
        reason = QCoreApplication::translate("KeyList", "the key expired on %1.").arg(expiryText(info.expires));
    else if (info.disabled)
        reason = QCoreApplication::translate("KeyList", "the key has been disabled.");
    else if (info.invalid)
        reason = QCoreApplication::translate("KeyList", "the key is invalid.");
    else if (!info.canEncrypt)
        reason = QCoreApplication::translate("KeyList", "the key has no subkey that can encrypt.");
    return reason;
}

ExpiryWarning expiryWarning(const KeyInfo &info, const QDateTime &now)
{
    // Qt orders an invalid date before valid ones, so without this test a key that never expires
    // would pass for expired below.
    if (info.revoked || !info.expires.isValid())
        return ExpiryWarning::None;
    const bool own = info.hasSecretKey;
    // The clock counts beside the flag, since a key can expire after it was listed.
    if (info.expired || info.expires <= now)
        return own ? ExpiryWarning::Expired : ExpiryWarning::None;
    // Inclusive: a key expiring exactly 30 days from now is Soon, one second later it is None.
    return info.expires <= now.addDays(30) ? ExpiryWarning::Soon : ExpiryWarning::None;
}

QString expiryWarningText(const KeyInfo &info, const QDateTime &now)
{
    QString text;
    switch (expiryWarning(info, now)) {
    case ExpiryWarning::None:
        return text;
    case ExpiryWarning::Soon:
        text = QCoreApplication::translate("KeyList", "Warning: expires soon, on %1.").arg(expiryText(info.expires));
        break;
    case ExpiryWarning::Expired:
        text = QCoreApplication::translate("KeyList", "Warning: expired on %1.").arg(expiryText(info.expires));
        break;
    }
    if (info.hasSecretKey)
        text += QLatin1Char(' ') +
                QCoreApplication::translate("KeyList", "Extend it with Crypt > My Key > Change Expiry...");
    return text;
}

QString keyToolTip(const KeyInfo &info, const QDateTime &now)
{
    QString tip =
        QCoreApplication::translate("KeyList", "Fingerprint: %1").arg(groupedFingerprint(info.fingerprint)) +
        QLatin1Char('\n') + QCoreApplication::translate("KeyList", "Expires: %1").arg(expiryText(info.expires)) +
        QLatin1Char('\n') + QCoreApplication::translate("KeyList", "Validity: %1").arg(validityText(info.validity));
    const QString reason = unusableKeyReason(info);
    if (!reason.isEmpty())
        tip += QLatin1Char('\n') + QCoreApplication::translate("KeyList", "Cannot encrypt: %1").arg(reason);
    // An own expired key gets both lines: why it cannot encrypt, and how to extend it.
    const QString warning = expiryWarningText(info, now);
    if (!warning.isEmpty())
        tip += QLatin1Char('\n') + warning;
    return tip;
}

bool isUncertified(const KeyInfo &info)
{
    // GPGME orders unknown, undefined and never below marginal, so all three count as uncertified.
    return !info.hasSecretKey && info.validity < GPGME_VALIDITY_MARGINAL;
}

QString uncertifiedReason()
{
    return QCoreApplication::translate("KeyList",
                                       "Not certified: nothing shows that this key belongs to its owner. Compare its "
                                       "fingerprint with the owner, then certify it (Certify Key...).");
}

QString keySpokenText(const KeyInfo &info, const QDateTime &now)
{
    QStringList parts{keyRowText(info)};
    if (info.hasSecretKey)
        parts << QCoreApplication::translate("KeyList", "your own key");
    if (isUncertified(info))
        parts << QCoreApplication::translate("KeyList", "not certified");
    const QString unusable = unusableKeyReason(info);
    if (!unusable.isEmpty()) {
        QString reason = unusable;
        // The reason goes into a comma-separated list, so its full stop is dropped; a translation
        // may have none.
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        parts << QCoreApplication::translate("KeyList", "cannot be encrypted to: %1").arg(reason);
    } else {
        switch (expiryWarning(info, now)) {
        case ExpiryWarning::None:
            break;
        case ExpiryWarning::Soon: {
            // Whole days, the last part of one counted as a day: "in 0 days" would read as expired.
            const qint64 seconds = now.secsTo(info.expires);
            // Rounds up: 90000 seconds (25 hours) give 176399 / 86400 = 2 days, and 86400 give 1.
            // With under a second left secsTo returns 0, which qMax lifts to 1.
            const int days = int(qMax<qint64>(1, (seconds + 86399) / 86400));
            parts << QCoreApplication::translate("KeyList", "expires in %n days", nullptr, days);
            break;
        }
        // Reached when an own key's date has passed but info.expired is still false; otherwise
        // unusableKeyReason has already spoken.
        case ExpiryWarning::Expired:
            parts << QCoreApplication::translate("KeyList", "expired on %1").arg(expiryText(info.expires));
            break;
        }
    }
    return parts.join(QLatin1String(", "));
}
