#pragma once

#include "cryptcore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <gpgme.h>

// One listed key, as the key list and the window use it.
struct KeyInfo
{
    QString keyId;
    QString name;
    QString email;
    qint32 hasSecretKey = 0;
    QString fingerprint;
    bool canEncrypt = false; // an encryption subkey that can be used now
    bool revoked = false;
    bool expired = false;
    bool disabled = false;
    bool invalid = false;
    QDateTime expires;                                  // of the primary key; invalid: never
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN; // of the first user id
    int activeUserIds = 0;                              // user ids that are not revoked

    static KeyInfo fromRecord(const velmora::KeyRecord &record);
    static QList<KeyInfo> fromRecords(const QList<velmora::KeyRecord> &records);
};

// CryptContext: the program's one gateway to the OpenPGP engine: its configuration, the kept passphrase and
// the message boxes of the crypt operations, over the widget-free operations of the core.
class CryptContext : public velmora::PassphraseProvider
{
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

    // Password prompt
    static gpgme_error_t passphraseCallback(void *hook, const char *uid_hint, const char *passphrase_info,
                                            int prev_was_bad, int fd);
    gpgme_error_t askPassphrase(const char *uid_hint, const char *passphrase_info, int prev_was_bad, int fd);
    void clearPassphrase();
    // PassphraseProvider: answers from the kept passphrase or the prompt, which always runs on
    // the GUI thread, whichever thread the operation runs on.
    // A typed passphrase is kept only once the engine has taken it.
    bool providePassphrase(const Request &request, QByteArray &passphrase) override;
    void passphraseRejected() override;
    void passphraseSettled(bool accepted) override;

    // Message operations
    gpgme_error_t readToBuffer(gpgme_data_t data, QByteArray &output);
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

    // A critical box with OK, its text shown as plain text.
    static void showFailure(const QString &title, const QString &text);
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
    // The prompt itself; on the GUI thread only.
    // keepAtOnce: the typed passphrase is kept at once rather than after the operation's outcome.
    bool answerOnGuiThread(const QString &uidHint, bool previousWasBad, bool symmetric, bool keepAtOnce,
                           QByteArray &passphrase);
    void forgetUnconfirmed();

    gpgme_error_t lastError = 0;
    QByteArray cachedPassphrase;
    // Typed during the running operation, not yet taken by the engine.
    QByteArray m_unconfirmedPassphrase;
    velmora::EngineConfig m_engine;
    // Set by decrypt before it runs again after a rejected passphrase.
    bool m_previousAnswerRejected = false;
    int m_instanceLock = -1;
    QString m_userDataFolder;
};
