/*
 * Asks about each freshly imported secret key and marks the confirmed ones as the user's own. The
 * import result is matched against the rows of the key list, so the list must already be rebuilt
 * when this is called, or new keys are not found in it. All questions come first; a single
 * operation then marks every confirmed key.
 */
#include "ownkeytrust.h"

#include "commandhost.h"
#include "cryptcontext.h"
#include "keylist.h"
#include "keytexts.h"
#include "operationrunner.h"

#include <QCoreApplication>

namespace {

// Gives the texts below their own translation context.
struct OwnKeyTrust
{
    Q_DECLARE_TR_FUNCTIONS(OwnKeyTrust)
};

} // namespace

void offerOwnKeyTrust(CommandHost &host, const velmora::ImportResult &result)
{
    QStringList confirmed;
    QStringList names;
    const QList<KeyInfo> keys = host.keyListPanel()->keys();
    for (const velmora::ImportedKey &imported : result.keys) {
        // A nonzero result means this key failed to import. The status is a set of flags, so the
        // secret bit is tested by itself.
        if (imported.result || !(imported.status & GPGME_IMPORT_SECRET))
            continue;
        for (const KeyInfo &key : keys) {
            // The row must confirm the secret key. Keys that already have ultimate validity or are
            // revoked raise no question.
            if (key.fingerprint.compare(imported.fingerprint, Qt::CaseInsensitive) != 0 || key.hasSecretKey != 1 ||
                key.validity == GPGME_VALIDITY_ULTIMATE || key.revoked)
                continue;
            if (host.showMessage(
                    QMessageBox::Question, OwnKeyTrust::tr("Own Key"),
                    OwnKeyTrust::tr("The keyring now holds the secret key of %1.\n\nIs this your own key? Yes marks "
                                    "it as yours, as a key made here is: its user ids count as valid, and so do "
                                    "the keys it certifies. Answer No for a key that belongs to someone else.")
                        .arg(keyRowText(key)),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
                confirmed.append(key.fingerprint);
                names.append(keyRowText(key));
            }
        }
    }
    if (confirmed.isEmpty())
        return;
    // The callback keeps a reference to host, which therefore has to outlive the operation.
    host.operationRunner()->start<velmora::OperationResult>(
        OwnKeyTrust::tr("Marking your own keys..."), host.context()->runOptions(),
        [confirmed](const velmora::RunOptions &options) {
            velmora::OperationResult outcome;
            for (const QString &fingerprint : confirmed) {
                outcome = velmora::trustAsOwnKey(options, fingerprint);
                // Stops at the first failure and returns that outcome. If the second of three keys
                // fails, the first has been marked and the third is not tried.
                if (!outcome.ok())
                    break;
            }
            return outcome;
        },
        [&host, names](velmora::OperationResult &outcome) {
            // Comes before the outcome is checked, since some keys may have been marked before a
            // cancel or failure.
            host.keyListPanel()->refresh();
            if (outcome.cancelled())
                return;
            if (!outcome.ok()) {
                QString text = OwnKeyTrust::tr("The key could not be marked as your own: %1")
                                   .arg(host.context()->errorMessage(outcome.error));
                if (!outcome.detail.isEmpty())
                    text += QLatin1Char('\n') + outcome.detail;
                host.showMessage(QMessageBox::Warning, OwnKeyTrust::tr("Own Key"), text);
                return;
            }
            host.showStatus(
                names.size() == 1
                    ? OwnKeyTrust::tr("%1 is marked as your own key.").arg(names.first())
                    : OwnKeyTrust::tr("%1 are marked as your own keys.").arg(names.join(QLatin1String(", "))));
        });
}
