#pragma once

#include "command.h"
#include "textoperation.h"

// Encrypts the editor's text with a password instead of keys.
class EncryptWithPasswordCommand : public Command
{
    Q_OBJECT

public:
    explicit EncryptWithPasswordCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Sign; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
