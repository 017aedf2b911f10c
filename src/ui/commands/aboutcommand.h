#pragma once

#include "command.h"

// The About box: the program's name, version and licence.
class AboutCommand : public Command
{
    Q_OBJECT

public:
    explicit AboutCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NoRestriction; }
    Group group() const override { return Group::Help; }

protected:
    void execute(const KeyInfo &key) override;
};
