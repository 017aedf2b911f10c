#include "encryptandsigncommand.h"

#include "documentswap.h"
#include "keylist.h"
#include "recipients.h"
#include "signerchoice.h"

EncryptAndSignCommand::EncryptAndSignCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("encryptSignAct", tr("Encrypt &and Sign"), tr("Ctrl+Shift+E"),
                tr("Encrypt the text for the ticked keys and sign it"));
}

void EncryptAndSignCommand::execute(const KeyInfo &)
{
    const QStringList ids = host().keyListPanel()->checkedKeyIds();
    if (ids.isEmpty()) {
        crypt().showNoKeySelected();
        return;
    }
    const QString signer = chooseSigner(host());
    if (signer.isEmpty())
        return;
    const QStringList recipients = recipientIds(*host().keyListPanel());
    const QString status = encryptedForStatus(*host().keyListPanel());
    const QByteArray input = host().editorBytes();
    const std::shared_ptr<PreparedText> prepared = host().prepareText();
    run<velmora::EncryptResult>(
        tr("Encrypting and signing"),
        [recipients, signer, input, prepared](const velmora::RunOptions &options) {
            return prepared->finished(velmora::encryptAndSign(prepared->streaming(options), recipients, signer, input),
                                      &velmora::EncryptResult::output);
        },
        [this, status, prepared](velmora::EncryptResult &result) {
            QByteArray out;
            if (crypt().finishEncrypt(result, out)) {
                host().showBytes(out, prepared.get());
                host().showStatus(status);
            }
        });
}
