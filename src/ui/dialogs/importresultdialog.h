#pragma once

#include "cryptcontext.h"

#include <QDialog>
#include <QList>

// What an import did: the counts and every key the engine reported, by name.
class ImportResultDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Source { File, Text };

    // known: the keyring's keys after the import, to name the imported ones.
    ImportResultDialog(const velmora::ImportResult &result, Source source, const QList<KeyInfo> &known,
                       QWidget *parent = nullptr);
    ~ImportResultDialog() override;

    // The summary lines, also shown at the top of the dialog.
    static QString summary(const velmora::ImportResult &result, Source source);
    // The same outcome in one line for the status bar; empty for an import cancelled before it
    // changed anything.
    static QString statusLine(const velmora::ImportResult &result, Source source);
};
