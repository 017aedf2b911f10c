#pragma once

#include "command.h"

#include <QList>

namespace velmora {
struct ArmorBlock;
struct VerifyResult;
} // namespace velmora

// Checks the signatures of the clear-signed texts and inline-signed messages in the editor, each
// block on its own, and shows which text each one covers.
class VerifyCommand : public Command
{
    Q_OBJECT

public:
    explicit VerifyCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Sign; }

protected:
    void execute(const KeyInfo &key) override;

private:
    static QString withoutSignedText();
    void showResults(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                     QList<velmora::VerifyResult> &results);
};
