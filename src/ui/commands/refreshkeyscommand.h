#pragma once

#include "networkcommand.h"

namespace velmora {
struct KeyChange;
}

// Fetches the highlighted or ticked keys, or all of them, again from where they came, and says
// what changed in each.
class RefreshKeysCommand : public NetworkCommand
{
    Q_OBJECT

public:
    explicit RefreshKeysCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKeyring; }
    bool onKeyMenu() const override { return true; }

protected:
    void execute(const KeyInfo &key) override;
    QString unavailableReason(const KeyInfo *key) const override;

private:
    // "unchanged", or what came: a new expiry date, a revocation, user ids, subkeys.
    static QString changeText(const velmora::KeyChange &change);
};
