#pragma once

#include "command.h"
#include "textoperation.h"

// Decrypts the messages in the clipboard's text, or checks its signatures, the result going back to the clipboard.
class ClipboardDecryptVerifyCommand : public Command
{
    Q_OBJECT

public:
    explicit ClipboardDecryptVerifyCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Clipboard; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
