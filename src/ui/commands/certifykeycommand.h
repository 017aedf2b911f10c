#pragma once

#include "command.h"

class KeyDetailsDialog;

// Certifies a key whose fingerprint the user has compared with its owner, so that its
// signatures and the messages for it count as the owner's.
class CertifyKeyCommand : public Command
{
    Q_OBJECT

public:
    explicit CertifyKeyCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKey; }
    Group group() const override { return Group::Keys; }
    bool onKeyMenu() const override { return true; }

public slots:
    void certify(const QString &fingerprint);

signals:
    // The key was certified; its user ids' validity is now as the keyring has it.
    void certified(const QString &fingerprint);

protected:
    void execute(const KeyInfo &key) override;

private:
    void askAndCertify(const velmora::KeyDetails &key, const QList<QPair<QString, QString>> &signers);
};
