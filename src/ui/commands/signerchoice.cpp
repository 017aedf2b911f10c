/*
 * Narrows the listed keys to those with a secret part and asks the user only when neither the
 * selection nor a sole candidate settles it. Callers get a key ID and stop on an empty string.
 */
#include "signerchoice.h"

#include "commandhost.h"
#include "cryptcontext.h"
#include "keylist.h"

#include <QCoreApplication>
#include <QInputDialog>

namespace {

// Gives the texts below their own translation context.
struct SignerChoice
{
    Q_DECLARE_TR_FUNCTIONS(SignerChoice)
};

} // namespace

QString chooseSigner(CommandHost &host)
{
    // The list holds what the keyring had at its last refresh; no engine run on the GUI thread.
    const QList<KeyInfo> keys = host.keyListPanel()->keys();
    QList<KeyInfo> secret;
    for (const KeyInfo &key : keys) {
        if (key.hasSecretKey)
            secret.append(key);
    }
    // The selection counts only if it is a single key that has a secret part; with two selected,
    // or a public-only one, the steps below decide.
    const QStringList selected = host.keyListPanel()->selectedKeyIds();
    for (const KeyInfo &key : secret) {
        if (selected.size() == 1 && selected.first() == key.keyId)
            return key.keyId;
    }
    if (secret.isEmpty()) {
        CryptContext::showFailure(SignerChoice::tr("Error signing:"),
                                  SignerChoice::tr("There is no secret key in the keyring to sign with."),
                                  host.dialogParent());
        return QString();
    }
    if (secret.size() == 1)
        return secret.first().keyId;
    // Items keep the order of secret, so the chosen item's index is also its key's; the key ID
    // tells apart keys with equal name and address.
    QStringList items;
    for (const KeyInfo &key : secret)
        items.append(QStringLiteral("%1 <%2> 0x%3").arg(key.name, key.email, key.keyId));
    bool ok = false;
    const QString chosen = QInputDialog::getItem(host.dialogParent(), SignerChoice::tr("Sign"),
                                                 SignerChoice::tr("Sign with the key of:"), items, 0, false, &ok);
    if (!ok)
        return QString();
    return secret.at(items.indexOf(chosen)).keyId;
}
