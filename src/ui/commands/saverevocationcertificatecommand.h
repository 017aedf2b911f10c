#pragma once

#include "keycarecommand.h"

// Saves the revocation certificate the keyring keeps for the user's key to a file of the user's choice, so that it can
// be kept apart from the keyring.
class SaveRevocationCertificateCommand : public KeyCareCommand
{
    Q_OBJECT

public:
    explicit SaveRevocationCertificateCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
};
