#pragma once

#include "keycarecommand.h"

// Adds a further name and e-mail address to the user's key.
class AddUserIdCommand : public KeyCareCommand
{
    Q_OBJECT

public:
    explicit AddUserIdCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
};
