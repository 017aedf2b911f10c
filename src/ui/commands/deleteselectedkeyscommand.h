#pragma once

#include "command.h"

// Deletes the ticked keys from the keyring, after asking; the key list's button triggers it.
class DeleteSelectedKeysCommand : public Command
{
    Q_OBJECT

public:
    explicit DeleteSelectedKeysCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::KeyPanel; }

protected:
    void execute(const KeyInfo &key) override;
};
