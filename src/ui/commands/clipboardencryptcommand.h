#pragma once

#include "command.h"
#include "textoperation.h"

// Encrypts the clipboard's text for the ticked keys, the message going back to the clipboard.
class ClipboardEncryptCommand : public Command
{
    Q_OBJECT

public:
    explicit ClipboardEncryptCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Clipboard; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
