#include "findkeycommand.h"

#include "keylist.h"

FindKeyCommand::FindKeyCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    // Ctrl+F belongs to the key list itself, so the editor's text keeps the key for its own use.
    setUpAction("findKeyAct", tr("Searc&h Keys"), QString(), tr("Find a key by name, e-mail, key id or fingerprint"));
}

void FindKeyCommand::execute(const KeyInfo &)
{
    host().keyListPanel()->startSearch();
}
