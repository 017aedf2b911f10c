#pragma once

#include "importresultdialog.h"
#include "textfile.h"

#include <QMainWindow>
#include <QString>

#include <memory>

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
class DocumentSwap;
class KeyList;
class OperationRunner;
class PreparedText;
class SignatureStatus;
namespace velmora {
struct ArmorBlock;
struct SignatureInfo;
} // namespace velmora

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

    // Decrypted bytes as the editor shows them: up to a zero byte, UTF-8 with broken bytes marked
    // (then *marked is set), Latin-1 where the bytes do not look like UTF-8 at all.
    static QString textFromBytes(const QByteArray &bytes, bool *marked);

    // The verdict on a decryption's or verification's signatures, shown until the text changes.
    void showSignatures(const QList<velmora::SignatureInfo> &signatures);
    void clearSignatures();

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
    // Own keys: generate, export, back up, details.
    void generateKey();
    void exportPublicKey();
    void copyFingerprint();
    void backUpSecretKey();
    void showKeyDetails();
    void showKeyDetailsFor(const QString &fingerprint);
    void verify();
    void sign();
    void encryptAndSign();
    void encryptWithPassword();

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

    enum class FileChoice { Open, Save };
    // The file dialogs start in the documents folder, then in the folder last chosen.
    QString chooseFileName(FileChoice choice, const QString &caption = QString(), const QString &filter = QString());
    void loadFile(const QString &fileName);
    bool saveFile(const QString &fileName);
    bool maybeSave();

    // Background operations: status bar line with a busy indicator and Cancel, commands locked meanwhile.
    void createOperationStatus();
    void showOperationStatus(bool visible);
    void setCommandsLocked(bool locked);
    QList<QAction *> lockedActions() const;

    void createKeyActions();
    void addKeyActions(QMenu *cryptMenu);
    // What the last import did, in a dialog that stays beside the window.
    void showImportResult(const velmora::ImportResult &result, ImportResultDialog::Source source);
    // Signatures, password-only messages and messages inside other text (zidiva_sign.cpp).
    void createSignActions();
    void addSignActions(QMenu *cryptMenu);
    // The armored messages of text, and whether one of them is all there is.
    static QList<velmora::ArmorBlock> messageBlocks(const QString &text);
    static bool isWholeText(const QString &text, const velmora::ArmorBlock &block);
    // Puts the decrypted texts in place of the messages they came from, as one undo step.
    void replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks, const QList<QByteArray> &outputs);
    void showNoMessageFound(const QString &title);
    // The armored key blocks of data, or data itself when it holds none.
    static QByteArray keyData(const QByteArray &data);
    // The secret key to sign with: the highlighted one, the only one or the user's choice; empty when none.
    QString chooseSigner();

    QByteArray editorBytes() const;
    // prepared may hold the editor's document of bytes, built beside the engine.
    void showBytes(const QByteArray &bytes, PreparedText *prepared = nullptr);
    // Replaces the editor's text as one undo step, leaving the document modified.
    void replaceText(const QString &text);
    // A new PreparedText in the editor's look, for an operation whose output the editor shows.
    std::shared_ptr<PreparedText> prepareText() const;
    // A paste or drop of a large text: the new text is built beside the editor.
    void insertLargeText(const QString &text);
    void importKeyData(const QByteArray &keyData, ImportResultDialog::Source source);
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
    TextFile textFile;
    QString lastFolder;
    KeyList *keyList = nullptr;
    CryptContext *cryptContext = nullptr;
    QString iconPath;
    OperationRunner *runner = nullptr;
    QLabel *operationLabel = nullptr;
    QProgressBar *operationProgress = nullptr;
    QPushButton *cancelButton = nullptr;
    QAction *generateKeyAct = nullptr;
    QAction *exportKeyAct = nullptr;
    QAction *copyFingerprintAct = nullptr;
    QAction *backUpKeyAct = nullptr;
    QAction *keyDetailsAct = nullptr;
    // Why the engine cannot be used, shown for as long as the window is open.
    QLabel *problemLabel = nullptr;
    // A close was asked for while an operation ran: it follows once the operation has ended.
    bool closePending = false;
    DocumentSwap *documentSwap = nullptr;
    // Commands of later features that must wait while an operation runs.
    QList<QAction *> extraLockedActions;
    QAction *verifyAct = nullptr;
    QAction *signAct = nullptr;
    QAction *encryptSignAct = nullptr;
    QAction *encryptPasswordAct = nullptr;
    SignatureStatus *signatureStatus = nullptr;
};
