#pragma once

#include "command.h"
#include "textoperation.h"

// Clear-signs the editor's text with one of the user's secret keys.
class SignCommand : public Command
{
    Q_OBJECT

public:
    explicit SignCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKeyring; }
    Group group() const override { return Group::Sign; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
