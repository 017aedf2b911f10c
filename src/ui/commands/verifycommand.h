#pragma once

#include "command.h"
#include "textoperation.h"

// Checks the signatures of the clear-signed texts and inline-signed messages in the editor, each
// block on its own, and shows which text each one covers.
class VerifyCommand : public Command
{
    Q_OBJECT

public:
    explicit VerifyCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Sign; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
