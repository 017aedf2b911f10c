/*
 * Asks for a new expiry date and sets it in one background operation. Dates and names are copied
 * before the run, since the work outlives the dialog and the key reference. Success goes to
 * changed() and failure to failed(), both inherited from KeyCareCommand.
 */
#include "changeexpirycommand.h"

#include "changeexpirydialog.h"
#include "keylist.h"
#include "keytexts.h"

ChangeExpiryCommand::ChangeExpiryCommand(CommandHost &host, QObject *parent) : KeyCareCommand(host, parent)
{
    setUpAction("changeExpiryAct", tr("C&hange Expiry..."), QString(),
                tr("Give your highlighted key and its subkeys a new expiry date"));
}

void ChangeExpiryCommand::execute(const KeyInfo &key)
{
    ChangeExpiryDialog dialog(keyName(key), key.expires, host().dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QDateTime expires = dialog.expires();
    const QString fingerprint = key.fingerprint;
    const QString name = keyName(key);
    run<velmora::OperationResult>(
        tr("Changing expiry..."),
        [fingerprint, expires](const velmora::RunOptions &options) {
            return velmora::setExpiry(options, fingerprint, expires);
        },
        [this, fingerprint, expires, name](velmora::OperationResult &result) {
            // Covers cancellation too, which goes through failed() but skips the refresh.
            if (!result.ok()) {
                failed(result, tr("The expiry could not be changed: %1"));
                // The primary key may have its new date already.
                if (!result.cancelled())
                    host().keyListPanel()->refreshKeepingTicks();
                return;
            }
            // An invalid date stands for no expiry, so it picks the "never expires" wording.
            changed(fingerprint, expires.isValid() ? tr("%1 now expires on %2.").arg(name, expiryText(expires))
                                                   : tr("%1 now never expires.").arg(name));
        });
}
