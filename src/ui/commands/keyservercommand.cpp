#include "keyservercommand.h"

#include "cryptnet.h"
#include "keyserverdialog.h"

KeyServerCommand::KeyServerCommand(CommandHost &host, QObject *parent) : NetworkCommand(host, parent)
{
    setUpAction("keyServerAct", tr("Key &Server..."), QString(),
                tr("Choose the key server for lookups, refreshes and publishing"));
}

void KeyServerCommand::execute(const KeyInfo &)
{
    KeyServerDialog dialog(keyServer(), host().dialogParent());
    if (dialog.exec() != QDialog::Accepted || dialog.server() == keyServer())
        return;
    QString error;
    if (!velmora::setKeyServer(crypt().homeDir(), dialog.server(), &error)) {
        message(QMessageBox::Warning, tr("The key server could not be set: %1").arg(error));
        return;
    }
    // A running dirmngr keeps the server it read; the next lookup starts one that reads the new one.
    velmora::stopDirmngr(crypt().engine());
    host().showStatus(tr("Key server: %1").arg(dialog.server()));
}
