#include "recipients.h"

#include "cryptcontext.h"
#include "isolate.h"
#include "keylist.h"
#include "keytexts.h"
#include "selfkeychoice.h"

#include <QCoreApplication>

namespace {

// "A", "A and B", "A, B and C".
QString listed(const QStringList &names)
{
    if (names.size() < 2)
        return names.value(0);
    return QCoreApplication::translate("Recipients", "%1 and %2")
        .arg(names.mid(0, names.size() - 1).join(QLatin1String(", ")), names.last());
}

bool hasVouchedUserId(const KeyInfo &key)
{
    return !key.vouchedName.isEmpty() || !key.vouchedEmail.isEmpty();
}

// A recipient is named by a user id vouched for; failing one, by its first, said to be unproven.
QString nameOf(const KeyInfo &key)
{
    if (hasVouchedUserId(key))
        return velmora::isolated(velmora::displaySafe(key.vouchedName.isEmpty() ? key.vouchedEmail : key.vouchedName));
    return velmora::isolated(velmora::displaySafe(key.name.isEmpty() ? key.email : key.name));
}

// The self key, unless it is among the ticked ones.
QString addedSelfKey(const KeyList &keyList, const QList<KeyInfo> &ticked)
{
    const QString self = keyList.selfKeyChoice()->selfKeyFingerprint();
    for (const KeyInfo &key : ticked) {
        if (key.fingerprint == self)
            return QString();
    }
    return self;
}

} // namespace

QStringList recipientIds(const KeyList &keyList)
{
    const QList<KeyInfo> ticked = keyList.checkedKeys();
    QStringList ids;
    for (const KeyInfo &key : ticked)
        ids.append(key.keyId);
    // The rule of no key ticked, no encryption, stays: the own key alone is not asked for.
    if (ids.isEmpty())
        return ids;
    const QString self = addedSelfKey(keyList, ticked);
    if (!self.isEmpty())
        ids.append(self);
    return ids;
}

QString encryptedForStatus(const KeyList &keyList)
{
    const QList<KeyInfo> ticked = keyList.checkedKeys();
    QStringList names;
    QStringList uncertified;
    bool you = !addedSelfKey(keyList, ticked).isEmpty();
    for (const KeyInfo &key : ticked) {
        if (key.hasSecretKey) {
            you = true;
            continue;
        }
        names.append(nameOf(key));
        if (isUncertified(key) && !hasVouchedUserId(key))
            uncertified.append(nameOf(key));
    }
    if (you)
        names.append(QCoreApplication::translate("Recipients", "you"));
    QString status = QCoreApplication::translate("Recipients", "Encrypted for %1.").arg(listed(names));
    if (uncertified.size() == 1)
        status += QLatin1Char(' ') +
                  QCoreApplication::translate("Recipients", "%1's key is not certified: compare its fingerprint.")
                      .arg(uncertified.first());
    else if (uncertified.size() > 1)
        status += QLatin1Char(' ') + QCoreApplication::translate(
                                         "Recipients", "The keys of %1 are not certified: compare their fingerprints.")
                                         .arg(listed(uncertified));
    // Still recipients, though the search keeps them out of sight: named, so none is a surprise.
    const QList<KeyInfo> hidden = keyList.hiddenCheckedKeys();
    if (!hidden.isEmpty()) {
        QStringList rows;
        for (const KeyInfo &key : hidden)
            rows.append(keySentenceName(key));
        status += QLatin1Char(' ') + QCoreApplication::translate("Recipients", "The search hides %n of these keys: %1.",
                                                                 nullptr, int(hidden.size()))
                                         .arg(rows.join(QLatin1String(", ")));
    }
    return status;
}
