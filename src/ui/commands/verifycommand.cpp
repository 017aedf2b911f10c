/*
 * Registers the Verify action and, when it runs, hands the engine's verify function to the text
 * operation.
 */
#include "verifycommand.h"

VerifyCommand::VerifyCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, editorText(host))
{
    setUpAction("verifyAct", tr("&Verify"), tr("Ctrl+Shift+V"), tr("Check the signature of the text"));
}

void VerifyCommand::execute(const KeyInfo &)
{
    m_text.verify(tr("Verifying the signature"), &velmora::verify);
}
