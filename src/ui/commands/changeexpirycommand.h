#pragma once

#include "keycarecommand.h"

// Gives the user's key and its subkeys a new expiry date, or none; an expired key comes back this way.
class ChangeExpiryCommand : public KeyCareCommand
{
    Q_OBJECT

public:
    explicit ChangeExpiryCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
};
