/*
 * Encrypts and signs the editor's text in one run, with the signer chosen through TextOperation;
 * velmora::encryptAndSign is passed directly, without an adapting lambda.
 */
#include "encryptandsigncommand.h"

EncryptAndSignCommand::EncryptAndSignCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, editorText(host))
{
    setUpAction("encryptSignAct", tr("Encrypt &and Sign"), tr("Ctrl+Shift+E"),
                tr("Encrypt the text for the ticked keys and sign it"));
}

void EncryptAndSignCommand::execute(const KeyInfo &)
{
    m_text.encryptForKeys(tr("Encrypting and signing"), TextOperation::Signer::Chosen, &velmora::encryptAndSign);
}
