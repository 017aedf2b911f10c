#pragma once

#include "command.h"
#include "textoperation.h"

// Encrypts and signs the clipboard's text, the message going back to the clipboard.
class ClipboardEncryptAndSignCommand : public Command
{
    Q_OBJECT

public:
    explicit ClipboardEncryptAndSignCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKeyring; }
    Group group() const override { return Group::Clipboard; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
