#pragma once

#include "command.h"

// A command that changes one of the user's own keys: it needs the key's secret part and a key
// that is not revoked, and afterwards shows the key as it now is, in the list and in any Key
// Details window open for it.
class KeyCareCommand : public Command
{
    Q_OBJECT

public:
    using Command::Command;
    Restrictions restrictions() const override { return NeedsIdle | NeedsSecretKey; }
    Group group() const override { return Group::KeyCare; }
    bool onKeyMenu() const override { return true; }
    bool worksOnOnlyOwnKey() const override { return true; }

protected:
    QString unavailableReason(const KeyInfo *key) const override;

    // The key's name in sentences and dialogs.
    static QString keyName(const KeyInfo &key);
    // Says what was done, then refreshes the key's open details and the list.
    void changed(const QString &fingerprint, const QString &status);
    // The box for a failed change (none for a cancel); whatFailed holds %1 for the engine's words.
    void failed(const velmora::OperationResult &result, const QString &whatFailed);
};
