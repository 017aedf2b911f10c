/*
 * Holds what the commands for the user's own keys share: when they are available, and how success
 * or failure is shown. A subclass calls changed() after a successful change and failed()
 * otherwise.
 */
#include "keycarecommand.h"

#include "keydetailsdialog.h"
#include "keylist.h"
#include "keytexts.h"

#include <QPointer>
#include <QWidget>

QString KeyCareCommand::unavailableReason(const KeyInfo *key) const
{
    // The general reasons come first; an empty string from here means the command is available.
    if (const QString reason = Command::unavailableReason(key); !reason.isEmpty())
        return reason;
    // With no key highlighted, one key with a secret part anywhere in the list is enough to keep
    // the command available.
    if (!key) {
        for (const KeyInfo &candidate : host().keyListPanel()->keys()) {
            if (candidate.hasSecretKey)
                return QString();
        }
        return tr("The keyring holds no key of your own: make one with Crypt > Generate Key Pair... or import "
                  "your backup.");
    }
    // Tested before revocation, so somebody else's revoked key is explained by its missing secret
    // part.
    if (!key->hasSecretKey)
        return secretKeyMissing(*key);
    if (key->revoked)
        return tr("%1 has been revoked: it can no longer be changed.").arg(keySentenceName(*key));
    return QString();
}

QString KeyCareCommand::keyName(const KeyInfo &key)
{
    return keySentenceName(key);
}

void KeyCareCommand::changed(const QString &fingerprint, const QString &status)
{
    host().showStatus(status);
    // A window may be closed while the details are being read; its QPointer then turns null and is
    // skipped in the handler.
    QList<QPointer<KeyDetailsDialog>> open;
    for (KeyDetailsDialog *dialog : host().dialogParent()->findChildren<KeyDetailsDialog *>()) {
        if (dialog->fingerprint() == fingerprint)
            open.append(dialog);
    }
    // With no window to update, the engine need not be asked for details and the list is refreshed
    // at once.
    if (open.isEmpty()) {
        host().keyListPanel()->refreshKeepingTicks();
        return;
    }
    run<velmora::KeyDetailsResult>(
        tr("Reading key details..."),
        [fingerprint](const velmora::RunOptions &options) { return velmora::keyDetails(options, fingerprint); },
        [this, open](velmora::KeyDetailsResult &result) {
            if (result.ok()) {
                for (const QPointer<KeyDetailsDialog> &dialog : open) {
                    if (dialog)
                        dialog->updateDetails(result.details);
                }
            }
            // Outside the ok() test: if reading the details fails, the windows keep their old
            // content but the list is still refreshed.
            host().keyListPanel()->refreshKeepingTicks();
        });
}

void KeyCareCommand::failed(const velmora::OperationResult &result, const QString &whatFailed)
{
    if (result.cancelled())
        return;
    // The detail is appended after arg() has run, so percent signs in it are left as they are.
    QString text = whatFailed.arg(crypt().errorMessage(result.error));
    if (!result.detail.isEmpty())
        text += QLatin1Char('\n') + result.detail;
    message(QMessageBox::Warning, text);
}
