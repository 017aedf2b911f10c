#pragma once

#include "command.h"

#include <functional>

// Checks a detached signature file against the file it signs.
class VerifyFileCommand : public Command
{
    Q_OBJECT

public:
    explicit VerifyFileCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Files; }

    // The signed file is the signature's name without ".sig" or ".asc" beside it, else chosen;
    // a signed file given in place of its signature is checked against NAME.sig or NAME.asc.
    // then follows once all is done or given up.
    void verifySignatureFile(const QString &signature, const std::function<void()> &then = {});
    void verifyFile(const QString &signature, const QString &data, const std::function<void()> &then = {});

protected:
    void execute(const KeyInfo &key) override;
};
