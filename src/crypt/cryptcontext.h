#pragma once

#include "cryptcore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gpgme.h>

// One listed key, as the key list and the window use it: the core's record of the key.
struct KeyInfo : velmora::KeyRecord
{
    KeyInfo() = default;
    explicit KeyInfo(const velmora::KeyRecord &record) : velmora::KeyRecord(record) {}

    static QList<KeyInfo> fromRecords(const QList<velmora::KeyRecord> &records);
};

// CryptContext: the program's one gateway to the OpenPGP engine: its configuration, the kept passphrase and
// the message boxes of the crypt operations, over the widget-free operations of the core.
class CryptContext : public velmora::PassphraseProvider
{
    Q_DECLARE_TR_FUNCTIONS(CryptContext)

public:
    // Engine and keyring beside the running executable.
    CryptContext();
    // Engine and keyring of the layout at appDir (velmora::AppLayout).
    explicit CryptContext(const QString &appDir);
    ~CryptContext() override;

    CryptContext(const CryptContext &) = delete;
    CryptContext &operator=(const CryptContext &) = delete;

    void reportError(gpgme_error_t err) const;
    void reportError(gpgme_error_t err, const QString &comment) const;
    // Writes the "-d" switch's debug line when arguments hold exactly "-d"; returns whether they do.
    static bool reportDebugSwitch(const QStringList &arguments);

    // The window over which the prompt and the boxes appear; none until it is set.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    QWidget *dialogParent() const { return m_dialogParent; }

    // Password prompt
    void clearPassphrase();
    // PassphraseProvider: answers from the kept passphrase or the prompt, which always runs on
    // the GUI thread, whichever thread the operation runs on.
    // A typed passphrase is kept only once the engine has taken it.
    bool providePassphrase(const Request &request, QByteArray &passphrase) override;
    void passphraseRejected() override;
    void passphraseSettled(bool accepted) override;

    // Message operations
    [[nodiscard]] bool encrypt(const QStringList &keyIds, const QByteArray &input, QByteArray &output);
    bool decrypt(const QByteArray &input, QByteArray &output);
    // What encrypt and decrypt do with a result of the core's operation run elsewhere: debug
    // lines, boxes, the kept passphrase. They return what encrypt and decrypt return.
    [[nodiscard]] bool finishEncrypt(velmora::EncryptResult &result, QByteArray &output);
    bool finishDecrypt(velmora::DecryptResult &result, QByteArray &output, bool engineRan = true);

    // Keyring operations
    QList<KeyInfo> listKeys();
    velmora::ImportResult importKey(const QByteArray &keyData);
    void deleteKeys(const QStringList &keyIds);

    QString enginePath() const { return m_engine.enginePath; }
    QString homeDir() const { return m_engine.homeDir; }
    // The user's own folder that holds the keyring and the settings, as the program's folder
    // cannot (velmora::AppLayout); empty when they are beside the program.
    QString userDataFolder() const { return m_userDataFolder; }
    bool hasPassphrase() const { return !cachedPassphrase.isEmpty(); }

    // For operations run elsewhere (the window's background work): engine, keyring and this
    // context as the passphrase provider.
    velmora::RunOptions runOptions(velmora::Cancellation *cancel = nullptr) const;
    const velmora::EngineConfig &engine() const { return m_engine; }
    // Why operations cannot run or will fail (no engine, agent cannot start); empty when all is well.
    QString problem() const;

    // A critical box with OK over parent (none: no parent window), its text shown as plain text.
    static void showFailure(const QString &title, const QString &text, QWidget *parent = nullptr);
    // The box for a message to encrypt without a recipient.
    void showNoKeySelected() const;
    // The boxes the crypt operations show for a failed result.
    void showEncryptError(const velmora::EncryptResult &result);
    void showDecryptError(const velmora::DecryptResult &result);
    // GPGME's text for err, naming the cause where we know better than the engine.
    QString errorMessage(gpgme_error_t err) const;

    // How long the engine may take to answer at start-up.
    static void setEngineTimeout(int milliseconds);
    // The most a decrypted message may hold before the engine is stopped.
    static void setOutputLimit(qint64 bytes);
    static qint64 outputLimit();

private:
    void configure(const QString &appDir);
    void prepareHomeDir();
    // Held for the context's life: the last context on the keyring stops its helpers.
    void holdInstanceLock();
    // Stops the keyring's gpg-agent and dirmngr.
    void stopEngineHelpers() const;
    // False (with lastError set and reported) when there is no usable engine to run.
    [[nodiscard]] bool engineReady();
    // The prompt itself; on the GUI thread only. What is typed is kept once the engine has taken it.
    bool answerOnGuiThread(const QString &uidHint, bool previousWasBad, bool symmetric, QByteArray &passphrase);
    // The prompt for a change to a key: never answered from the kept passphrase, never kept.
    bool askAfresh(const QString &uidHint, bool previousWasBad, QByteArray &passphrase);
    void forgetUnconfirmed();

    gpgme_error_t lastError = 0;
    QByteArray cachedPassphrase;
    // Typed during the running operation, not yet taken by the engine.
    QByteArray m_unconfirmedPassphrase;
    velmora::EngineConfig m_engine;
    QPointer<QWidget> m_dialogParent;
    int m_instanceLock = -1;
    QString m_userDataFolder;
};
