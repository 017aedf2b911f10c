#pragma once

#include "command.h"

// Puts the cursor in the key list's search field, bringing a closed list back first.
class FindKeyCommand : public Command
{
    Q_OBJECT

public:
    explicit FindKeyCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NoRestriction; }
    Group group() const override { return Group::View; }

protected:
    void execute(const KeyInfo &key) override;
};
