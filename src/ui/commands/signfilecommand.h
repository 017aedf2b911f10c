#pragma once

#include "command.h"

// Makes a detached signature of a file: armored NAME.asc or binary NAME.sig.
class SignFileCommand : public Command
{
    Q_OBJECT

public:
    explicit SignFileCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKeyring; }
    Group group() const override { return Group::Files; }

    // Signs input with signer into output (binary when output ends in ".sig"), replacing it.
    void signFile(const QString &signer, const QString &input, const QString &output);

protected:
    void execute(const KeyInfo &key) override;
};
