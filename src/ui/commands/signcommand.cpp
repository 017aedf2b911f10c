/*
 * Hands the editor's text to the shared signing flow, which asks for the key itself, so execute
 * ignores its argument.
 */
#include "signcommand.h"

SignCommand::SignCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, editorText(host))
{
    setUpAction("signAct", tr("&Sign"), tr("Ctrl+Shift+S"), tr("Sign the text with your key"));
}

void SignCommand::execute(const KeyInfo &)
{
    m_text.sign(tr("Signing"), &velmora::sign);
}
