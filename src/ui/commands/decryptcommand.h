/*
 * Declares the message command that decrypts the editor's text, owning the TextOperation that
 * execute() hands the work to.
 */
#pragma once

#include "command.h"
#include "textoperation.h"

// Decrypts the messages in the editor's text.
class DecryptCommand : public Command
{
    Q_OBJECT

public:
    explicit DecryptCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Message; }

protected:
    void execute(const KeyInfo &key) override;

private:
    TextOperation m_text;
};
