/*
 * Sends a key to the key server once the user has agreed. The server is looked up first because
 * the question names it, and without one there is nothing to ask. The sending runs as an operation
 * whose callback reports the outcome.
 */
#include "publishkeycommand.h"

#include "cryptnet.h"
#include "keytexts.h"

PublishKeyCommand::PublishKeyCommand(CommandHost &host, QObject *parent) : NetworkCommand(host, parent)
{
    setUpAction("publishKeyAct", tr("&Publish My Key..."), QString(),
                tr("Send the public part of your highlighted key to the key server"));
}

void PublishKeyCommand::execute(const KeyInfo &key)
{
    const QString server = keyServer();
    if (server.isEmpty()) {
        message(QMessageBox::Warning, tr("No key server is set (Crypt > Network > Key Server...)."));
        return;
    }
    const QString name = keyRowText(key);
    // No is the default button, so pressing Enter without reading does not publish.
    if (message(QMessageBox::Question,
                tr("Publish %1 on the key server %2?\n\nAnyone can then find this key by its addresses; "
                   "keys.openpgp.org mails each address a link to confirm it. Only the public key is sent, "
                   "never its secret part.")
                    .arg(name, server),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The operation gets a copy of the fingerprint rather than the key, which is only a reference
    // here.
    const QString fingerprint = key.fingerprint;
    run<velmora::OperationResult>(
        tr("Publishing %1...").arg(name),
        [fingerprint](const velmora::RunOptions &options) { return velmora::publishKey(options, fingerprint); },
        [this, name, server](velmora::OperationResult &result) {
            // A cancel is the user's own choice and needs no message.
            if (result.cancelled())
                return;
            if (!result.ok()) {
                message(QMessageBox::Warning, tr("%1 could not be sent to the key server %2: %3")
                                                  .arg(name, server, reason(result.error, result.detail)));
                return;
            }
            host().showStatus(tr("%1 was sent to the key server %2.").arg(name, server));
        });
}
