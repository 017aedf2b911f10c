#pragma once

#include "command.h"

// A command that asks a server on the user's behalf: it waits for other operations and sits in
// the Crypt menu's Network submenu.
class NetworkCommand : public Command
{
    Q_OBJECT

public:
    using Command::Command;
    Group group() const override { return Group::Network; }

protected:
    // The keyring's key server as dirmngr.conf names it.
    QString keyServer() const;
    // "The key server X could not be asked: REASON", for a box.
    QString keyServerProblem(gpgme_error_t error) const;
    QString wkdProblem(const QString &domain, gpgme_error_t error) const;
    // The engine's reason, with what the operation added to it.
    QString reason(gpgme_error_t error, const QString &detail = QString()) const;
};
