#pragma once

#include "command.h"

#include <functional>

namespace velmora {
struct DecryptFileResult;
}

// Decrypts a file into another beside it, under the name the message carries.
class DecryptFileCommand : public Command
{
    Q_OBJECT

public:
    explicit DecryptFileCommand(CommandHost &host, QObject *parent = nullptr);
    Group group() const override { return Group::Files; }

    // Decrypts input; with intoEditor a text small enough goes into the editor instead of a file.
    // then follows once all is done or given up, dialogs included.
    void decryptFile(const QString &input, bool intoEditor = false, const std::function<void()> &then = {});

protected:
    void execute(const KeyInfo &key) override;

private:
    // Decrypts beside input, or into chosen (a name from the save dialog) when that is given.
    void start(const QString &input, const QString &chosen, bool intoEditor, const std::function<void()> &then);
    void finish(velmora::DecryptFileResult &result, const QString &input, const QString &chosen, bool intoEditor);
    // Gives the staged plaintext its name (chosen, or the message's beside input), asking before
    // an existing file is replaced.
    void save(velmora::DecryptFileResult &result, const QString &input, const QString &chosen);
};
