#pragma once

#include "command.h"
#include "textoperation.h"

// Encrypts the editor's text for the ticked keys and signs it in one message.
class EncryptAndSignCommand : public Command
{
    Q_OBJECT

public:
    explicit EncryptAndSignCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKeyring; }
    Group group() const override { return Group::Sign; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
