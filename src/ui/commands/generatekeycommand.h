#pragma once

#include "command.h"

// Makes a new key pair of the user's own.
class GenerateKeyCommand : public Command
{
    Q_OBJECT

public:
    explicit GenerateKeyCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Keys; }

protected:
    void execute(const KeyInfo &key) override;
};
