/*
 * Signs the editor's text and puts the signed text back through the host. The signer is settled
 * first, as a key id that serves both the engine and the closing status message.
 */
#include "signcommand.h"

#include "documentswap.h"
#include "keylist.h"
#include "keytexts.h"
#include "signerchoice.h"

SignCommand::SignCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("signAct", tr("&Sign"), tr("Ctrl+Shift+S"), tr("Sign the text with your key"));
}

QString SignCommand::signerName(const QString &keyId) const
{
    for (const KeyInfo &key : host().keyListPanel()->keys()) {
        if (key.keyId == keyId)
            return keyRowText(key);
    }
    // The bare id stands in when the list has no such key, so the status still names a signer.
    return keyId;
}

void SignCommand::execute(const KeyInfo &)
{
    const QString signer = chooseSigner(host());
    if (signer.isEmpty())
        return;
    // Taken before the run starts, so the signature covers the text as it was at this point.
    const QByteArray input = host().editorBytes();
    const std::shared_ptr<PreparedText> prepared = host().prepareText();
    run<velmora::SignResult>(
        tr("Signing"),
        [signer, input, prepared](const velmora::RunOptions &options) {
            return prepared->finished(velmora::sign(options, signer, input), &velmora::SignResult::output);
        },
        [this, signer, prepared](velmora::SignResult &result) {
            // Checked ahead of the error, so that a cancel does not bring up the failure box.
            if (result.cancelled())
                return;
            if (result.error) {
                crypt().reportError(result.error);
                CryptContext::showFailure(tr("Error signing:"),
                                          result.detail.isEmpty() ? crypt().errorMessage(result.error) : result.detail);
                return;
            }
            host().showBytes(result.output, prepared.get());
            host().showStatus(tr("Signed as %1.").arg(signerName(signer)));
        });
}
