/*
 * Passes the clipboard's text to the shared TextOperation for encryption without a signature.
 */
#include "clipboardencryptcommand.h"

ClipboardEncryptCommand::ClipboardEncryptCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, clipboardText(host))
{
    setUpAction("clipboardEncryptAct", tr("&Encrypt"), QString(),
                tr("Encrypt the clipboard's text for the ticked keys"));
}

void ClipboardEncryptCommand::execute(const KeyInfo &)
{
    // encryptForKeys() expects work that takes a signer as well; the lambda leaves that argument
    // unnamed and drops it, as encrypt() has none.
    m_text.encryptForKeys(tr("Encrypting the clipboard"), TextOperation::Signer::None,
                          [](const velmora::RunOptions &options, const QStringList &recipients, const QString &,
                             const velmora::Input &input) { return velmora::encrypt(options, recipients, input); });
}
