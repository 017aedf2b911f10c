#include "clipboarddecryptverifycommand.h"

#include <QClipboard>
#include <QGuiApplication>

ClipboardDecryptVerifyCommand::ClipboardDecryptVerifyCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, clipboardText(host))
{
    setUpAction("clipboardDecryptAct", tr("&Decrypt/Verify"), QString(),
                tr("Decrypt the clipboard's messages or check its signatures"));
}

void ClipboardDecryptVerifyCommand::execute(const KeyInfo &)
{
    // Signed texts have nothing to decrypt; anything else goes to the engine as a message.
    if (TextOperation::holdsOnlySignedText(QGuiApplication::clipboard()->text()))
        m_text.verify(tr("Verifying the clipboard"), &velmora::verify);
    else
        m_text.decrypt(tr("Decrypting the clipboard"), &velmora::decrypt);
}
