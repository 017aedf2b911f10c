#pragma once

#include "keycarecommand.h"

// Revokes one of several user ids of the user's key, chosen from a list.
class RevokeUserIdCommand : public KeyCareCommand
{
    Q_OBJECT

public:
    explicit RevokeUserIdCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
    QString unavailableReason(const KeyInfo *key) const override;
};
