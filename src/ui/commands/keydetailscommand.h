#pragma once

#include "command.h"

class KeyDetailsDialog;

// Shows everything about a key in a window that stays beside the editor.
class KeyDetailsCommand : public Command
{
    Q_OBJECT

public:
    explicit KeyDetailsCommand(CommandHost &host, QObject *parent = nullptr);
    Restrictions restrictions() const override { return NeedsIdle | NeedsKey; }
    Group group() const override { return Group::Keys; }
    bool onKeyMenu() const override { return true; }

public slots:
    void showFor(const QString &fingerprint);

signals:
    void opened(KeyDetailsDialog *dialog);

protected:
    void execute(const KeyInfo &key) override;
};
