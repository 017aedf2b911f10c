#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gpgme.h>

// One listed key.
struct KeyInfo
{
    QString keyId;
    QString name;
    QString email;
    qint32 hasSecretKey = 0;
};

// The program's one gateway to the OpenPGP engine: owns the GPGME context.
class CryptContext
{
public:
    // Engine and keyring beside the running executable.
    CryptContext();
    // Engine and keyring beside appDir (bin/gpg, keydb).
    explicit CryptContext(const QString &appDir);
    ~CryptContext();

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

    // Message operations
    gpgme_error_t readToBuffer(gpgme_data_t data, QByteArray &output);
    [[nodiscard]] bool encrypt(const QStringList &keyIds, const QByteArray &input, QByteArray &output);
    bool decrypt(const QByteArray &input, QByteArray &output);

    // Keyring operations
    QList<KeyInfo> listKeys();
    void importKey(const QByteArray &keyData);
    void deleteKeys(const QStringList &keyIds);

    QString enginePath() const { return m_enginePath; }
    QString homeDir() const { return m_homeDir; }
    bool hasPassphrase() const { return !cachedPassphrase.isEmpty(); }

private:
    void configure(const QString &appDir);
    void prepareHomeDir();
    // False (with lastError set and reported) when there is no usable engine to run.
    [[nodiscard]] bool engineReady();
    void checkAgentSocketPath();
    // GPGME's text for err, naming the cause where we know better than the engine.
    QString errorMessage(gpgme_error_t err) const;

    gpgme_ctx_t gpgmeContext = nullptr;
    gpgme_error_t lastError = 0;
    QByteArray cachedPassphrase;

    QString m_enginePath;
    QString m_homeDir;
    bool m_engineUsable = false;
    // Set by decrypt before it runs again after a rejected passphrase.
    bool m_previousAnswerRejected = false;
    QString m_agentSocketProblem; // why the agent cannot start; empty when it can
};
