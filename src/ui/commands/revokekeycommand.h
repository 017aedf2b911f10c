#pragma once

#include "keycarecommand.h"

// Revokes the user's key for good, with a reason, after saying what that means.
class RevokeKeyCommand : public KeyCareCommand
{
    Q_OBJECT

public:
    explicit RevokeKeyCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
};
