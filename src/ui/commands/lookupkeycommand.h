#pragma once

#include "networkcommand.h"

#include <QPointer>

class LookUpKeyDialog;
namespace velmora {
struct FoundKey;
}

// Looks up keys in a web key directory or on the key server and imports those the user ticks.
class LookUpKeyCommand : public NetworkCommand
{
    Q_OBJECT

public:
    explicit LookUpKeyCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NoRestriction; }

public slots:
    // Opens the dialog on query and searches at once.
    void lookUp(const QString &query);

signals:
    // Keys came into the keyring from a lookup.
    void imported(const QStringList &fingerprints);

protected:
    void execute(const KeyInfo &key) override;

private:
    LookUpKeyDialog *openDialog();
    void search(const QString &query);
    void import(const QList<velmora::FoundKey> &keys);

    QPointer<LookUpKeyDialog> m_dialog;
};
