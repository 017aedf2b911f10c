#pragma once

#include "networkcommand.h"

// Shows and changes the key server in the keyring's dirmngr.conf, keeping its other lines.
class KeyServerCommand : public NetworkCommand
{
    Q_OBJECT

public:
    explicit KeyServerCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle; }

protected:
    void execute(const KeyInfo &key) override;
};
