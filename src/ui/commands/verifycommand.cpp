#include "verifycommand.h"

#include "messageblocks.h"
#include "zidiva.h"

#include <QPlainTextEdit>
#include <QTextCursor>

VerifyCommand::VerifyCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("verifyAct", tr("&Verify"), tr("Ctrl+Shift+V"), tr("Check the signature of the text"));
}

void VerifyCommand::execute(const KeyInfo &)
{
    const QString text = host().editor()->toPlainText();
    const QList<velmora::ArmorBlock> blocks =
        armorBlocksOf(text, {QStringLiteral("SIGNED MESSAGE"), QStringLiteral("MESSAGE")});
    if (blocks.isEmpty() && !velmora::containsArmorStart(text)) {
        CryptContext::showFailure(tr("Error verifying:"), ZidIva::tr("No OpenPGP message found in the text."));
        return;
    }
    // Broken armor goes to the engine whole, which says what is wrong with it.
    const velmora::ArmorBlock block =
        blocks.isEmpty() ? velmora::ArmorBlock{0, text.size(), text.toUtf8(), QString(), QString()} : blocks.first();
    const QByteArray input = block.cleaned;
    run<velmora::VerifyResult>(
        tr("Verifying the signature"),
        [input](const velmora::RunOptions &options) { return velmora::verify(options, input); },
        [this, text, block](velmora::VerifyResult &result) {
            if (result.cancelled())
                return;
            if (result.error) {
                CryptContext::showFailure(tr("Error verifying:"), gpgme_err_code(result.error) == GPG_ERR_NO_DATA
                                                                      ? tr("The text holds no signature to check.")
                                                                      : crypt().errorMessage(result.error));
                return;
            }
            // A clear-signed text stays readable as it is; a signed message is opened like a decryption.
            if (block.kind == QLatin1String("MESSAGE") && !result.content.isEmpty()) {
                // Save would otherwise write the signed content alone over the signed file.
                host().detachFromFile();
                if (isWholeText(text, block)) {
                    host().showBytes(result.content);
                } else {
                    bool marked = false;
                    QTextCursor cursor(host().editor()->document());
                    cursor.setPosition(int(block.start));
                    cursor.setPosition(int(block.start + block.length), QTextCursor::KeepAnchor);
                    velmora::ArmorBlock local = block;
                    local.start = 0;
                    cursor.insertText(velmora::replaceArmorBlocks(text.mid(block.start, block.length), {local},
                                                                  {ZidIva::textFromBytes(result.content, &marked)}));
                }
            }
            host().showSignatures(result.signatures);
        });
}
