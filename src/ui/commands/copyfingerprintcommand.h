#pragma once

#include "command.h"

// Puts the highlighted key's fingerprint on the clipboard, for comparing it elsewhere.
class CopyFingerprintCommand : public Command
{
    Q_OBJECT

public:
    explicit CopyFingerprintCommand(CommandHost &host, QObject *parent = nullptr);
    // No engine work: it can run while an operation does.
    Restrictions restrictions() const override { return NeedsKey; }
    Group group() const override { return Group::Keys; }
    bool onKeyMenu() const override { return true; }

protected:
    void execute(const KeyInfo &key) override;
};
