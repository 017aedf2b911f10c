#pragma once

#include "command.h"
#include "importresultdialog.h"

// What the key imports share: the key blocks of some bytes go into the keyring, the list is
// rebuilt and the result is shown in a dialog beside the window.
class KeyImportCommand : public Command
{
    Q_OBJECT

public:
    using Command::Command;
    Restrictions restrictions() const override { return NeedsIdle; }
    Group group() const override { return Group::Import; }

    // Imports the keys of data (a file's bytes or a text), as this command's source.
    void importData(const QByteArray &data);

protected:
    virtual ImportResultDialog::Source source() const = 0;

private:
    // The armored key blocks of data, or data itself when it holds none.
    static QByteArray keyData(const QByteArray &data);
    void showResult(const velmora::ImportResult &result);
};

// Imports the keys of a file the user chooses.
class ImportKeyFromFileCommand : public KeyImportCommand
{
    Q_OBJECT

public:
    explicit ImportKeyFromFileCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
    ImportResultDialog::Source source() const override { return ImportResultDialog::Source::File; }
};

// Imports the keys in the editor's text.
class ImportKeyFromEditorCommand : public KeyImportCommand
{
    Q_OBJECT

public:
    explicit ImportKeyFromEditorCommand(CommandHost &host, QObject *parent = nullptr);

protected:
    void execute(const KeyInfo &key) override;
    ImportResultDialog::Source source() const override { return ImportResultDialog::Source::Text; }
};
