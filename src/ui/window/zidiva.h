#pragma once

#include "commands/command.h"
#include "commands/commandhost.h"
#include "textfile.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QActionGroup;
class QByteArray;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QMimeData;
class QShowEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class CryptContext;
class DocumentSwap;
class KeyList;
class OperationRunner;
class PreparedText;
class SignatureStatus;
namespace velmora {
struct ArmorBlock;
struct SignatureInfo;
struct SignatureVerdict;
} // namespace velmora

// ZidIva: the editor window, with the key list dock, the crypt and file commands.
class ZidIva : public QMainWindow, public CommandHost
{
    Q_OBJECT

public:
    // Engine, keyring and icons beside the running executable.
    ZidIva();
    // Engine, keyring and icons beside appDir.
    explicit ZidIva(const QString &appDir);
    ~ZidIva() override;

    // Decrypted bytes as the editor shows them: up to a zero byte, UTF-8 with broken bytes marked
    // (then *marked is set), Latin-1 where the bytes do not look like UTF-8 at all.
    static QString textFromBytes(const QByteArray &bytes, bool *marked);
    // Decrypted texts larger than this go to a file, not into the editor (20 MiB unless set).
    static void setEditorLimit(qint64 bytes);

    // The verdict on a decryption's or verification's signatures, shown until the text changes.
    void showSignatures(const QList<velmora::SignatureInfo> &signatures) override;
    void showSignedParts(const QList<velmora::SignedPart> &parts, bool wholeText) override;
    void showFileSignatures(const QList<velmora::SignatureInfo> &signatures, const QString &fileName) override;
    void showVerdict(const velmora::SignatureVerdict &verdict) override;
    void clearSignatures();

    // What the commands see of the window.
    QWidget *dialogParent() override { return this; }
    QPlainTextEdit *editor() override { return edit; }
    KeyList *keyListPanel() override { return keyList; }
    CryptContext *context() override { return cryptContext; }
    OperationRunner *operationRunner() override { return runner; }
    QString editorRawText() const override;
    QString editorText() const override;
    QByteArray editorBytes() const override;
    QList<TextRange> replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                   const QList<QByteArray> &outputs) override;
    void showBytes(const QByteArray &bytes, PreparedText *prepared = nullptr) override;
    std::shared_ptr<PreparedText> prepareText() const override;
    void detachFromFile() override;
    void showStatus(const QString &text) override;
    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) override;
    // The file dialogs start in the documents folder, then in the folder last chosen.
    QString chooseFileName(FileChoice choice, const QString &caption = QString(), const QString &filter = QString(),
                           const QString &suggestedName = QString()) override;

    // The window's command of type T (each type is there once).
    template<typename T> T *command() const
    {
        for (Command *candidate : commands) {
            if (auto *found = qobject_cast<T *>(candidate))
                return found;
        }
        return nullptr;
    }

    // Closes the window as Quit does, but asks nothing and saves nothing (a logout, a signal):
    // open dialogs are dismissed and a running operation is cancelled first. closedWithoutAsking
    // follows once the window has closed.
    void closeWithoutAsking();

    // Opens fileName as Open does, without asking about the text now in the editor.
    void openFile(const QString &fileName);
    // Opens fileName for another start of the program, asking first about unsaved text; false,
    // doing nothing, while an operation runs.
    bool openRequested(const QString &fileName);
    // Handles dropped files one after the other: keys are imported, messages decrypted,
    // signatures checked against their files, anything else opened as a text.
    void openDroppedFiles(const QStringList &fileNames);

signals:
    void closedWithoutAsking();

public slots:
    void encrypt();
    void decrypt();
    void importKeyFromFile();
    void importKeyFromEdit();
    void print();
    void about();
    bool save();
    bool saveAs();
    void open();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Files dropped on the editor are the window's; dropped text stays the editor's.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createDockWindows();
    // The window's size and state and the dock's width, kept in the settings beside the keyring.
    void saveLayout();
    void setCurrentFile(const QString &fileName);
    QString strippedName(const QString &fullFileName) const;

    void loadFile(const QString &fileName);
    bool saveFile(const QString &fileName);
    bool maybeSave();

    // Background operations: status bar line with a busy indicator and Cancel, commands locked meanwhile.
    void createOperationStatus();
    void showOperationStatus(bool visible);
    // While an operation runs: the commands lock themselves, the window's own actions that change
    // or save the text wait with them, and the editor is read-only.
    void setCommandsLocked(bool locked);
    // Each command's action enabled or not for the lock and the key now highlighted or ticked.
    void updateCommands();

    // The commands, and the menus' groups of them.
    void createCommands();
    void addCommandGroup(QMenu *menu, Command::Group group);
    // After a listing: the status bar names the own key that expires first, if it expires soon or has expired.
    void warnAboutExpiry();
    // After a lookup from the verdict bar brought the signer's key: the text is checked again.
    void verifyAfterSignerImport(const QStringList &fingerprints);
    // The signature bar (zidiva_sign.cpp).
    void createSignatureStatus();

    // Replaces the editor's text as one undo step, leaving the document modified.
    void replaceText(const QString &text);
    // A paste or drop of a large text: the new text is built beside the editor.
    void insertLargeText(const QString &text);
    // Drops (zidiva_drops.cpp): the local files a drag carries, or none when it carries other things.
    QStringList droppedFiles(const QMimeData *mime) const;
    void openNextDroppedFile();
    void continueDrops();

    QPlainTextEdit *edit = nullptr;
    QMenu *menu = nullptr;
    QToolBar *fileToolBar = nullptr;
    QToolBar *editToolBar = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveAsAct = nullptr;
    QAction *printAct = nullptr;
    QAction *quitAct = nullptr;
    QAction *copyAct = nullptr;
    QAction *cutAct = nullptr;
    QAction *pasteAct = nullptr;
    QAction *selectAllAct = nullptr;
    QAction *undoAct = nullptr;
    QAction *redoAct = nullptr;
    // The window's own actions that wait while an operation runs.
    QActionGroup *idleActions = nullptr;
    QString curFile;
    TextFile textFile;
    QString lastFolder;
    KeyList *keyList = nullptr;
    CryptContext *cryptContext = nullptr;
    QString iconPath;
    OperationRunner *runner = nullptr;
    QLabel *operationLabel = nullptr;
    QProgressBar *operationProgress = nullptr;
    QPushButton *cancelButton = nullptr;
    // The running operation was cancelled from its button.
    bool cancelPressed = false;
    // Why the engine cannot be used, shown for as long as the window is open.
    QLabel *problemLabel = nullptr;
    // A close was asked for while an operation ran: it follows once the operation has ended.
    bool closePending = false;
    // Set by closeWithoutAsking.
    bool closingUnasked = false;
    DocumentSwap *documentSwap = nullptr;
    QList<Command *> commands;
    bool commandsLocked = false;
    SignatureStatus *signatureStatus = nullptr;
    // The verdict now shown came from the operation that reports now, not from an earlier one.
    bool verdictIsCurrent = false;
    QStringList pendingDrops;
    bool handlingDrops = false;
    QMenu *cryptMenu = nullptr;
    QAction *keyListAct = nullptr;
    QString settingsFile;
    bool layoutRestored = false;
};
