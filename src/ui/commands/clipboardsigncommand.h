#pragma once

#include "command.h"
#include "textoperation.h"

// Clear-signs the clipboard's text, the signed text going back to the clipboard.
class ClipboardSignCommand : public Command
{
    Q_OBJECT

public:
    explicit ClipboardSignCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKeyring; }
    Group group() const override { return Group::Clipboard; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
