/*
 * Connects the decrypt action to the editor's text: triggering it hands velmora::decrypt to the
 * shared TextOperation, which carries out the run.
 */
#include "decryptcommand.h"

DecryptCommand::DecryptCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, editorText(host))
{
    setUpAction("decryptAct", tr("&Decrypt"), tr("Ctrl+D"), tr("Decrypt Message"), QStringLiteral("decrypted.png"));
}

void DecryptCommand::execute(const KeyInfo &)
{
    m_text.decrypt(tr("Decrypting"), &velmora::decrypt);
}
