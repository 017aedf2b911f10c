#pragma once

#include "command.h"

// Checks the signature of a clear-signed text or an inline-signed message in the editor.
class VerifyCommand : public Command
{
    Q_OBJECT

public:
    explicit VerifyCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Sign; }

protected:
    void execute(const KeyInfo &key) override;
};
