/*
 * Passes the clipboard's text to the shared TextOperation, which encrypts it for the chosen keys
 * and signs it; Signer::Chosen asks for a signer, unlike the plain encrypt command.
 */
#include "clipboardencryptandsigncommand.h"

ClipboardEncryptAndSignCommand::ClipboardEncryptAndSignCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, clipboardText(host))
{
    setUpAction("clipboardEncryptSignAct", tr("Encrypt &and Sign"), QString(),
                tr("Encrypt the clipboard's text for the ticked keys and sign it"));
}

void ClipboardEncryptAndSignCommand::execute(const KeyInfo &)
{
    m_text.encryptForKeys(tr("Encrypting and signing the clipboard"), TextOperation::Signer::Chosen,
                          &velmora::encryptAndSign);
}
