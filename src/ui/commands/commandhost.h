#pragma once

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>

class CryptContext;
class KeyList;
class OperationRunner;
class QPlainTextEdit;
class QWidget;
namespace velmora {
struct SignatureInfo;
}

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

    // The editor's text as the engine gets it.
    virtual QByteArray editorBytes() const = 0;
    // Puts bytes from the engine into the editor as one undo step, the document left modified.
    virtual void showBytes(const QByteArray &bytes) = 0;
    // The verdict on signatures, shown until the text changes.
    virtual void showSignatures(const QList<velmora::SignatureInfo> &signatures) = 0;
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
