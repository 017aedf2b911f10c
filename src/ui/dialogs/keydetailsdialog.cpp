/*
 * Shows one key's data and lets the user ask to certify it. The constructor and updateDetails()
 * both hand the details to build(), which creates the labels, the QR picture and the table of
 * subkeys, using the free functions above it to turn engine records into text. Of the details only
 * the fingerprint is kept, for the certify button and the accessor. The button just emits a signal
 * and leaves the dialog open; the dialog fetches nothing itself, so a change in the keyring shows
 * only once updateDetails() is called with new details.
 */
#include "keydetailsdialog.h"

#include "fingerprintqr.h"

#include "keytexts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Joins the capabilities in a fixed order, so a subkey that can sign and authenticate gives "sign,
// authenticate"; one with none gives an empty cell.
QString usageText(const velmora::SubkeyDetails &sub)
{
    QStringList usage;
    if (sub.canCertify)
        usage << KeyDetailsDialog::tr("certify");
    if (sub.canSign)
        usage << KeyDetailsDialog::tr("sign");
    if (sub.canEncrypt)
        usage << KeyDetailsDialog::tr("encrypt");
    if (sub.canAuthenticate)
        usage << KeyDetailsDialog::tr("authenticate");
    return usage.join(QLatin1String(", "));
}

// Shared by the key, its subkeys and its user ids, so the same state reads the same everywhere.
// Several marks can apply at once; an empty list means none does, which build() shows as "usable".
QStringList marks(bool revoked, bool expired, bool disabled, bool invalid)
{
    QStringList list;
    if (revoked)
        list << KeyDetailsDialog::tr("revoked");
    if (expired)
        list << KeyDetailsDialog::tr("expired");
    if (disabled)
        list << KeyDetailsDialog::tr("disabled");
    if (invalid)
        list << KeyDetailsDialog::tr("invalid");
    return list;
}

// Where the keyring got the key, from the engine's record of its origin.
QString originText(const velmora::KeyDetails &details)
{
    // Only the web key directory case needs the user ids: the domains are worked out from their
    // addresses, as no address of the directory is read here.
    switch (details.origin) {
    case GPGME_KEYORG_WKD: {
        QStringList domains;
        for (const velmora::UserIdDetails &uid : details.userIds) {
            const QString domain = uid.email.section(QLatin1Char('@'), 1).toLower();
            if (!domain.isEmpty() && !domains.contains(domain))
                domains.append(domain);
        }
        return KeyDetailsDialog::tr("the web key directory of %1")
            .arg(velmora::displaySafe(domains.join(QLatin1String(", "))));
    }
    case GPGME_KEYORG_KS:
        return KeyDetailsDialog::tr("a key server");
    case GPGME_KEYORG_DANE:
        return KeyDetailsDialog::tr("the DNS (DANE)");
    case GPGME_KEYORG_URL:
        return KeyDetailsDialog::tr("a web address");
    case GPGME_KEYORG_FILE:
        return KeyDetailsDialog::tr("a file");
    case GPGME_KEYORG_SELF:
        return KeyDetailsDialog::tr("its owner");
    default:
        break;
    }
    // Reached for an origin not listed above. The text then rests on whether the secret key is
    // there, so it is an assumption and not a record.
    return details.hasSecretKey ? KeyDetailsDialog::tr("made or imported here")
                                : KeyDetailsDialog::tr("a file or the editor");
}

// The object name lets a label be found with findChild(); the text can be selected, so a
// fingerprint or key id can be copied.
QLabel *plainLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Key data comes from anyone: shown as text, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QString certificationText(const velmora::Certification &c)
{
    // An empty user id is taken to mean that the certifying key is not in the keyring, so only its
    // key id can be named. Otherwise the name goes through displaySafe(), as it is text chosen by
    // the key's maker.
    const QString who = c.userId.isEmpty()
                            ? KeyDetailsDialog::tr("a key not in the keyring (%1)").arg(c.keyId)
                            : velmora::displaySafe(c.userId) + QLatin1String(" (") + c.keyId + QLatin1Char(')');
    QStringList notes;
    if (c.byOwnKey)
        notes << KeyDetailsDialog::tr("yours");
    if (!c.exportable)
        notes << KeyDetailsDialog::tr("only in this keyring");
    // Being taken back outweighs being expired: a certification that is both gets only the first
    // note.
    if (c.revoked)
        notes << KeyDetailsDialog::tr("taken back");
    else if (c.expired)
        notes << KeyDetailsDialog::tr("expired");
    // A certification of the user's own that is not exportable reads "certified by NAME (KEYID) -
    // yours, only in this keyring"; without notes the dash is left out too.
    QString text = KeyDetailsDialog::tr("certified by %1").arg(who);
    if (!notes.isEmpty())
        text += QLatin1String(" - ") + notes.join(QLatin1String(", "));
    return text;
}

// Gives one line for each user id, followed by its certifications indented by four spaces. The
// result goes into a plain text label, where line breaks and leading spaces are kept.
QString userIdLines(const velmora::KeyDetails &details)
{
    QStringList userIds;
    for (const velmora::UserIdDetails &uid : details.userIds) {
        QString line = velmora::displaySafe(uid.userId);
        // Expiry and disabling are passed as false because they are shown for the key and its
        // subkeys, not for a user id.
        const QStringList uidMarks = marks(uid.revoked, false, false, uid.invalid);
        if (!uidMarks.isEmpty())
            line += QLatin1String(" (") + uidMarks.join(QLatin1String(", ")) + QLatin1Char(')');
        line += QLatin1String(" - ") + KeyDetailsDialog::tr("validity: %1").arg(validityText(uid.validity));
        userIds << line;
        // Who vouches for it; a key with thousands of certifications names the first few.
        constexpr int shown = 10;
        // With 13 certifications ten are listed and a last line says 3 more; with exactly ten
        // there is no such line. The limit holds for each user id separately.
        for (qsizetype i = 0; i < uid.certifications.size() && i < shown; ++i)
            userIds << QLatin1String("    ") + certificationText(uid.certifications.at(i));
        if (uid.certifications.size() > shown)
            userIds << QLatin1String("    ") + KeyDetailsDialog::tr("and %n more certifications", nullptr,
                                                                    int(uid.certifications.size() - shown));
    }
    return userIds.join(QLatin1Char('\n'));
}

// Every user id still in use carries a certification of the user's own that still holds.
bool certifiedByYou(const velmora::KeyDetails &details)
{
    // Stays false when there is no user id in use, so a key without one does not count as
    // certified.
    bool any = false;
    for (const velmora::UserIdDetails &uid : details.userIds) {
        if (uid.revoked || uid.invalid)
            continue;
        // One holding certification is enough for a user id, but each one in use needs its own.
        // With two in use and one certified the answer is false, and the certify button stays
        // enabled for the other.
        const bool yours =
            std::any_of(uid.certifications.cbegin(), uid.certifications.cend(),
                        [](const velmora::Certification &c) { return c.byOwnKey && !c.revoked && !c.expired; });
        if (!yours)
            return false;
        any = true;
    }
    return any;
}

// The validity shown for the key is that of its first user id. The check for an empty list must
// come first, as first() may not be called on one.
QString firstValidity(const velmora::KeyDetails &details)
{
    return validityText(details.userIds.isEmpty() ? GPGME_VALIDITY_UNKNOWN : details.userIds.first().validity);
}

} // namespace

KeyDetailsDialog::KeyDetailsDialog(const velmora::KeyDetails &details, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("keyDetailsDialog"));
    setWindowTitle(tr("Key Details"));
    build(details);
}

void KeyDetailsDialog::build(const velmora::KeyDetails &details)
{
    // Set on each build, so the certify button sends the fingerprint of the key now shown.
    m_fingerprint = details.fingerprint;

    const QStringList keyMarks = marks(details.revoked, details.expired, details.disabled, details.invalid);

    auto *form = new QFormLayout;
    form->addRow(tr("User ids:"), plainLabel(userIdLines(details), "userIds", this));
    form->addRow(tr("Fingerprint:"), plainLabel(groupedFingerprint(details.fingerprint), "fingerprint", this));
    form->addRow(tr("Key id:"), plainLabel(details.keyId, "keyId", this));
    // The first subkey stands for the primary key, whose dates are shown as the key's own. Without
    // subkeys the two rows are left out, since first() needs an entry.
    if (!details.subkeys.isEmpty()) {
        const velmora::SubkeyDetails &primary = details.subkeys.first();
        // Taken in UTC so that the day does not depend on the local time zone: 23:30 UTC keeps its
        // day even where the clock is two hours ahead.
        form->addRow(tr("Created:"), plainLabel(primary.created.toUTC().date().toString(Qt::ISODate), "created", this));
        form->addRow(tr("Expires:"), plainLabel(expiryText(primary.expires), "expiresOn", this));
    }
    form->addRow(tr("Validity:"), plainLabel(firstValidity(details), "validity", this));
    form->addRow(tr("State:"),
                 plainLabel(keyMarks.isEmpty() ? tr("usable") : keyMarks.join(QLatin1String(", ")), "state", this));
    form->addRow(tr("Secret key:"),
                 plainLabel(details.hasSecretKey ? tr("present") : tr("not in the keyring"), "secret", this));
    form->addRow(tr("Came from:"), plainLabel(originText(details), "keyOrigin", this));
    auto *qr = new QLabel(this);
    qr->setObjectName(QStringLiteral("fingerprintQr"));
    qr->setPixmap(QPixmap::fromImage(fingerprintQrImage(details.fingerprint)));
    qr->setToolTip(tr("Scan this with a phone OpenPGP app to fetch the key"));
    // A picture says nothing to a screen reader, so the label gets a text made from the same
    // fingerprint.
    qr->setAccessibleName(fingerprintQrText(details.fingerprint));
    form->addRow(tr("Scan:"), qr);

    auto *subkeys = new QTreeWidget(this);
    subkeys->setObjectName(QStringLiteral("subkeys"));
    subkeys->setRootIsDecorated(false);
    subkeys->setHeaderLabels(
        {tr("Key id"), tr("Algorithm"), tr("Usage"), tr("Created"), tr("Expires"), tr("State"), tr("Secret")});
    // The primary key gets a row as well. Each row has its own state and secret column, as these
    // can differ between the subkeys of one key.
    for (const velmora::SubkeyDetails &sub : details.subkeys) {
        const QStringList subMarks = marks(sub.revoked, sub.expired, sub.disabled, sub.invalid);
        subkeys->addTopLevelItem(new QTreeWidgetItem(
            {sub.keyId, tr("%1 (%2 bits)").arg(sub.algorithm, QString::number(sub.length)), usageText(sub),
             sub.created.toUTC().date().toString(Qt::ISODate), expiryText(sub.expires),
             subMarks.isEmpty() ? tr("usable") : subMarks.join(QLatin1String(", ")),
             sub.secret ? tr("yes") : tr("no")}));
    }
    subkeys->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The columns' widths are known only once the view is laid out, and change as it is polished:
    // the view grows with them, so none is cut short ("ne..." for "never").
    connect(subkeys->header(), &QHeaderView::sectionResized, subkeys, [subkeys] {
        // Adds up the columns, the frame on both sides and the scroll bar if it shows: columns of
        // 600 pixels, a frame of 1 and a bar of 14 give 616. The tree is the connection's context,
        // so the lambda goes away with it when updateDetails() replaces the widgets.
        subkeys->setMinimumWidth(
            subkeys->header()->length() + 2 * subkeys->frameWidth() +
            (subkeys->verticalScrollBar()->isVisible() ? subkeys->verticalScrollBar()->width() : 0));
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Someone else's key: once its fingerprint is compared, it can be certified from here.
    if (!details.hasSecretKey && !details.revoked && !details.expired) {
        // The action role emits neither accepted nor rejected, so a click does not close the
        // dialog.
        QPushButton *certify = buttons->addButton(tr("Certify..."), QDialogButtonBox::ActionRole);
        certify->setObjectName(QStringLiteral("certifyButton"));
        connect(certify, &QPushButton::clicked, this, [this] { emit certifyRequested(m_fingerprint); });
        // The button stays visible but disabled, so the tooltip can tell why there is nothing to
        // do.
        if (certifiedByYou(details)) {
            certify->setEnabled(false);
            certify->setToolTip(tr("You have certified this key already."));
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(subkeys);
    layout->addWidget(buttons);
}

KeyDetailsDialog::~KeyDetailsDialog() = default;

// Can be called while the dialog is open. The layout has to go before build() runs, because a
// widget takes only one layout and a second would not be installed; deleting it removes the nested
// form too, but not the widgets they arranged.
void KeyDetailsDialog::updateDetails(const velmora::KeyDetails &details)
{
    // Rebuilt whole: dates, subkeys and the number of user ids may have changed too.
    // The old widgets go later: a click on one of them may be what led here.
    delete layout();
    // The list is a copy, so taking children away inside the loop does not disturb it. Only direct
    // children are needed, as each takes its own children along.
    for (QWidget *old : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A message box or other dialog opened on top of this one is a child as well, but must
        // survive the rebuild.
        if (old->isWindow())
            continue;
        old->hide();
        // Detached at once, so that a search by object name finds the new widget and not the old
        // one of the same name; the deletion itself waits for the event loop.
        old->setParent(nullptr);
        old->deleteLater();
    }
    build(details);
}
