#pragma once

#include "command.h"

// Encrypts a file for the ticked keys into another file, without loading it into the editor.
class EncryptFileCommand : public Command
{
    Q_OBJECT

public:
    explicit EncryptFileCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKeyring; }
    Group group() const override { return Group::Files; }

    // Encrypts input into output (armored when output ends in ".asc"); an existing output is
    // replaced, so the caller has asked.
    void encryptFile(const QString &input, const QString &output);

protected:
    void execute(const KeyInfo &key) override;
};
