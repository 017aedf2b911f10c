/*
 * Revokes a whole key after two steps that can each stop it: a warning to confirm, then a dialog
 * for the reason and description. Nothing reaches the engine until both are accepted. The outcome
 * goes to the base class, which reports a failure or refreshes what is on screen.
 */
#include "revokekeycommand.h"

#include "revokekeydialog.h"

RevokeKeyCommand::RevokeKeyCommand(CommandHost &host, QObject *parent) : KeyCareCommand(host, parent)
{
    setUpAction("revokeKeyAct", tr("&Revoke Key..."), QString(),
                tr("Declare your highlighted key unusable for good, for example when it was lost"));
}

void RevokeKeyCommand::execute(const KeyInfo &key)
{
    const QString name = keyName(key);
    // No is the default button, so pressing Enter at once does not revoke; any answer other than
    // Yes ends the command.
    if (message(QMessageBox::Warning,
                tr("Revoking %1 tells everyone who gets your public key from now on that it must no longer be "
                   "used: nobody can encrypt to it or trust its signatures any more. This cannot be undone; you "
                   "will need a new key pair. Messages already encrypted to it can still be decrypted here.\n\n"
                   "Revoke the key?")
                    .arg(name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    RevokeKeyDialog dialog(name, host().dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Copied because the lambdas must not depend on the key reference or the dialog, which belong
    // to this call.
    const QString fingerprint = key.fingerprint;
    const velmora::RevocationReason reason = dialog.reason();
    const QString description = dialog.description();
    run<velmora::OperationResult>(
        tr("Revoking key..."),
        [fingerprint, reason, description](const velmora::RunOptions &options) {
            return velmora::revokeKey(options, fingerprint, reason, description);
        },
        [this, fingerprint, name](velmora::OperationResult &result) {
            if (!result.ok()) {
                // The %1 stays unfilled here: failed puts the engine's words in its place, and
                // shows nothing for a cancel.
                failed(result, tr("The key could not be revoked: %1"));
                return;
            }
            changed(fingerprint, tr("%1 is revoked. Send your public key to the people who have it "
                                    "(Crypt > Export Public Key...), so that they know.")
                                     .arg(name));
        });
}
