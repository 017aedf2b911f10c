#pragma once

#include "networkcommand.h"

// Sends the public part of one of the user's own keys to the key server, after asking.
class PublishKeyCommand : public NetworkCommand
{
    Q_OBJECT

public:
    explicit PublishKeyCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsSecretKey; }

protected:
    void execute(const KeyInfo &key) override;
};
