#pragma once

#include "command.h"
#include "textoperation.h"

// Encrypts the editor's text for the ticked keys.
class EncryptCommand : public Command
{
    Q_OBJECT

public:
    explicit EncryptCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Message; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
