/*
 * Passes the action on to the key list panel, whose deleteKeys() works on the ticked keys; the
 * highlighted key is ignored.
 */
#include "deleteselectedkeyscommand.h"

#include "keylist.h"

DeleteSelectedKeysCommand::DeleteSelectedKeysCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("deleteSelectedKeysAct", tr("Delete Selected Keys"), QString(),
                tr("Delete the ticked keys from the keyring"));
}

void DeleteSelectedKeysCommand::execute(const KeyInfo &)
{
    host().keyListPanel()->deleteKeys();
}
