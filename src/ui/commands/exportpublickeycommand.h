#pragma once

#include "command.h"

// Saves the highlighted key's public part to a file or puts it into the editor.
class ExportPublicKeyCommand : public Command
{
    Q_OBJECT

public:
    explicit ExportPublicKeyCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKey; }
    Group group() const override { return Group::Keys; }
    bool onKeyMenu() const override { return true; }

protected:
    void execute(const KeyInfo &key) override;
};
