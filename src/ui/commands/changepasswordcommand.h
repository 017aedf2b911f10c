#pragma once

#include "keycarecommand.h"

// Changes the password of the user's key: the current one through the prompt, then the new one.
class ChangePasswordCommand : public KeyCareCommand
{
    Q_OBJECT

public:
    explicit ChangePasswordCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
};
