#include "signcommand.h"

#include "signerchoice.h"

SignCommand::SignCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("signAct", tr("&Sign"), tr("Ctrl+Shift+S"), tr("Sign the text with your key"));
}

void SignCommand::execute(const KeyInfo &)
{
    const QString signer = chooseSigner(host());
    if (signer.isEmpty())
        return;
    const QByteArray input = host().editorBytes();
    run<velmora::SignResult>(
        tr("Signing"),
        [signer, input](const velmora::RunOptions &options) { return velmora::sign(options, signer, input); },
        [this](velmora::SignResult &result) {
            if (result.cancelled())
                return;
            if (result.error) {
                crypt().reportError(result.error);
                CryptContext::showFailure(tr("Error signing:"),
                                          result.detail.isEmpty() ? crypt().errorMessage(result.error) : result.detail);
                return;
            }
            host().showBytes(result.output);
        });
}
