#pragma once

#include "command.h"

// Saves the highlighted key's secret part to a file, after a warning about what that file is.
class BackUpSecretKeyCommand : public Command
{
    Q_OBJECT

public:
    explicit BackUpSecretKeyCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsSecretKey; }
    Group group() const override { return Group::Keys; }
    bool onKeyMenu() const override { return true; }

protected:
    void execute(const KeyInfo &key) override;
    QString secretKeyMissing(const KeyInfo &key) const override;
};
