#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QByteArray;
class QCloseEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class CryptContext;
class KeyList;
class OperationRunner;

// The editor window: text, key list dock and the crypt and file commands.
class ZidIva : public QMainWindow
{
    Q_OBJECT

public:
    // Engine, keyring and icons beside the running executable.
    ZidIva();
    // Engine, keyring and icons beside appDir.
    explicit ZidIva(const QString &appDir);
    ~ZidIva() override;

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

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createDockWindows();
    void setCurrentFile(const QString &fileName);
    QString strippedName(const QString &fullFileName) const;

    void loadFile(const QString &fileName);
    bool saveFile(const QString &fileName);
    bool maybeSave();

    // Background operations: status bar line with a busy indicator and Cancel, commands locked meanwhile.
    void createOperationStatus();
    void showOperationStatus(bool visible);
    void setCommandsLocked(bool locked);
    QList<QAction *> lockedActions() const;

    QByteArray editorBytes() const;
    void showBytes(const QByteArray &bytes);
    // Replaces the editor's text as one undo step, leaving the document modified.
    void replaceText(const QString &text);
    void importKeyData(const QByteArray &keyData);
    // Offers to save decrypted bytes the editor cannot show as they are.
    void offerBinarySave(const QByteArray &bytes);

    QPlainTextEdit *edit = nullptr;
    QMenu *menu = nullptr;
    QToolBar *fileToolBar = nullptr;
    QToolBar *editToolBar = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveAsAct = nullptr;
    QAction *printAct = nullptr;
    QAction *quitAct = nullptr;
    QAction *encryptAct = nullptr;
    QAction *decryptAct = nullptr;
    QAction *importFromFileAct = nullptr;
    QAction *importFromEditAct = nullptr;
    QAction *copyAct = nullptr;
    QAction *cutAct = nullptr;
    QAction *pasteAct = nullptr;
    QAction *selectAllAct = nullptr;
    QAction *undoAct = nullptr;
    QAction *redoAct = nullptr;
    QAction *aboutAct = nullptr;
    QString curFile;
    KeyList *keyList = nullptr;
    CryptContext *cryptContext = nullptr;
    QString iconPath;
    OperationRunner *runner = nullptr;
    QLabel *operationLabel = nullptr;
    QProgressBar *operationProgress = nullptr;
    QPushButton *cancelButton = nullptr;
    // Why the engine cannot be used, shown for as long as the window is open.
    QLabel *problemLabel = nullptr;
    // A close was asked for while an operation ran: it follows once the operation has ended.
    bool closePending = false;
    // Commands of later features that must wait while an operation runs.
    QList<QAction *> extraLockedActions;
};
