/*
 * Passes the clipboard's text to the shared TextOperation, with velmora::sign as the engine call
 * to run on it.
 */
#include "clipboardsigncommand.h"

ClipboardSignCommand::ClipboardSignCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, clipboardText(host))
{
    setUpAction("clipboardSignAct", tr("&Sign"), QString(), tr("Sign the clipboard's text with your key"));
}

void ClipboardSignCommand::execute(const KeyInfo &)
{
    m_text.sign(tr("Signing the clipboard"), &velmora::sign);
}
