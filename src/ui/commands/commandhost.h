#pragma once

#include "messageblocks.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <memory>

class CryptContext;
class KeyList;
class OperationRunner;
class PreparedText;
class QPlainTextEdit;
class QWidget;
namespace velmora {
struct SignatureInfo;
struct SignatureVerdict;
struct SignedPart;
} // namespace velmora

// What the window offers its commands: the editor, the key list, the engine and the few ways
// a command shows its outcome. Commands see nothing else of the window.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // The parent of every dialog a command opens.
    virtual QWidget *dialogParent() = 0;
    virtual QPlainTextEdit *editor() = 0;
    virtual KeyList *keyListPanel() = 0;
    virtual CryptContext *context() = 0;
    virtual OperationRunner *operationRunner() = 0;

    // The editor's text as its document holds it, blocks ended by paragraph separators.
    virtual QString editorRawText() const = 0;
    // The editor's exact characters (no-break spaces, line separators), lines ended by "\n".
    virtual QString editorText() const = 0;
    // The editor's text as the engine gets it: editorText() in UTF-8.
    virtual QByteArray editorBytes() const = 0;
    // Puts bytes from the engine into the editor as one undo step, the document left modified;
    // prepared may hold their document, built beside the engine.
    virtual void showBytes(const QByteArray &bytes, PreparedText *prepared = nullptr) = 0;
    // For an operation whose output the editor shows: its document is built beside the engine.
    virtual std::shared_ptr<PreparedText> prepareText() const = 0;
    // The verdict on signatures, shown until the text changes.
    virtual void showSignatures(const QList<velmora::SignatureInfo> &signatures) = 0;
    // The verdict on the signatures of a file, naming the file.
    virtual void showFileSignatures(const QList<velmora::SignatureInfo> &signatures, const QString &fileName) = 0;
    // Each part's verdict, the parts highlighted unless one is the whole text; until the text changes.
    virtual void showSignedParts(const QList<velmora::SignedPart> &parts, bool wholeText) = 0;
    // A verdict on signatures over a text the editor does not show, until the editor's text changes.
    virtual void showVerdict(const velmora::SignatureVerdict &verdict) = 0;
    // Puts the outputs in place of the blocks of text (the editor's text) as one undo step; an
    // empty output leaves its block. Returns where each block's text stands afterwards.
    virtual QList<TextRange> replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                           const QList<QByteArray> &outputs) = 0;
    // The text no longer is the file's: Save must ask for a name.
    virtual void detachFromFile() = 0;
    // A short line in the status bar about what a command did.
    virtual void showStatus(const QString &text) = 0;
    // A plain-text message box over the window.
    virtual QMessageBox::StandardButton
    showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;

    enum class FileChoice { Open, Save };
    // A file dialog that starts in the folder last chosen; suggestedName (Save only) is a name or a path.
    virtual QString chooseFileName(FileChoice choice, const QString &caption = QString(),
                                   const QString &filter = QString(), const QString &suggestedName = QString()) = 0;
};
