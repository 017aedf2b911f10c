#pragma once

// The engine side without widgets (QtCore and GPGME only; the build refuses widget headers):
// every operation takes its inputs and a RunOptions, runs on a GPGME context of its own and
// returns a result value, so it can run on any thread.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

// Outputs above this stop the engine: a small message can decompress to gigabytes.
constexpr qint64 defaultOutputLimit = qint64(1) << 30;

// Where the engine and the keyring are, and whether the engine can be run at all.
struct EngineConfig
{
    QString enginePath;
    QString homeDir;
    // False when the engine is missing, not executable or did not answer in time.
    bool engineUsable = false;
    // Why the engine cannot be used (empty when it can), in plain English for the debug output
    // and for the boxes of failing operations.
    QString engineProblem;
    // Why the engine's agent cannot start (keyring path too long for its socket, keyring
    // folder not writable); empty when it can.
    QString agentProblem;

    // The engine and keyring of the layout at appDir (AppLayout); checks nothing.
    static EngineConfig forAppDir(const QString &appDir);
    // Runs the engine once with a time limit and fills engineUsable and engineProblem.
    void checkEngine(int timeoutMs = 5000);
    // Looks for reasons the agent cannot start and fills agentProblem.
    void checkAgent();
};

// GPGME's version check, which it wants once before anything else; safe from any thread. GPGME
// is told not to look for gpgconf, which it would run three times, one run after another, under
// the lock every new context waits for, while nothing here asks GPGME about it.
void initialiseGpgme();

// Starts GPGME's one-time survey of the installed engines (a run of gpg, and of gpgsm where
// installed) on a thread of its own, so that it overlaps the caller's own start-up; the first
// operation waits for what is left of it. PATH must already name the engine to use.
void startEngineSurvey();
// After the survey, has GPGME take this engine and keyring as its default in the background
// (GPGME runs the engine for its version then), so that the first operation need not wait for
// it: the first engine handed over goes to the survey's own thread, later ones to a thread of
// their own. Nothing for an engine that checkEngine() did not find usable: GPGME's run has no
// limit.
void prepareEngineDefaults(const EngineConfig &engine);

// Asks the configuration tool on a thread of its own where the keyring's agent listens, so that
// the first listing, which asks the agent for the secret keys it holds, finds it known. Nothing
// where there is no engine file to run.
void startAgentSocketLookup(const EngineConfig &engine);

// Answers the engine's passphrase requests. Called on the thread the operation runs on.
class PassphraseProvider
{
public:
    struct Request
    {
        QString userIdHint; // "KEYID User Name <mail>" as the engine gives it; empty for a password-only message
        QString info;       // the engine's passphrase_info line
        bool previousWasBad = false;
        bool symmetric = false; // a password-only message, no key involved
        // A change to the key (its password, dates, user ids, a certification, a back-up): the
        // user is asked, never answered from a password kept from earlier operations, and what
        // the user types is not kept either.
        bool fresh = false;
    };

    virtual ~PassphraseProvider() = default;
    // Fills passphrase and returns true; false when the user cancelled.
    virtual bool providePassphrase(const Request &request, QByteArray &passphrase) = 0;
    // The engine rejected the last answer: a kept one must go.
    virtual void passphraseRejected() {}
    // The operation that asked has ended: the engine took the answers (accepted), or it is not
    // known whether it did (the operation failed otherwise). Only an accepted answer may be kept.
    virtual void passphraseSettled(bool accepted) { Q_UNUSED(accepted); }
};

// Ends a running operation from any thread.
class Cancellation
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // For operations: the context to cancel while it runs. attach returns false when
    // cancel() came first.
    bool attach(gpgme_ctx_t ctx);
    void detach();

private:
    std::mutex m_mutex;
    gpgme_ctx_t m_ctx = nullptr;
    std::atomic<bool> m_cancelled{false};
};

// Everything an operation needs besides its own inputs.
struct RunOptions
{
    EngineConfig engine;
    PassphraseProvider *passphrase = nullptr; // none: requests are cancelled
    Cancellation *cancel = nullptr;           // none: cannot be cancelled
    // Called on the operation's thread with GPGME's progress (current of total; total 0 when unknown).
    std::function<void(qint64 current, qint64 total)> progress;
    qint64 outputLimit = defaultOutputLimit;
    // Called on the operation's thread whenever the engine has written message output, with all
    // of it so far; empty again when the engine starts over.
    std::function<void(const QByteArray &soFar)> outputWritten;
};

// What the engine reads for an operation: bytes at hand, or bytes made in pieces on the
// operation's thread while the engine reads them, so that the engine starts before they are made
// (starting it forks this process, which takes the longer the more memory the process holds).
// The pieces are kept as they come: another run of the engine reads the same bytes again.
class Input
{
public:
    Input(const QByteArray &bytes) : m_bytes(bytes) {}
    Input(const char *bytes) : m_bytes(bytes) {}
    // next() gives the next piece, and an empty one after the last; it is asked on the
    // operation's thread, once for each piece. The pieces make about sizeHint bytes (for the
    // engine's progress) and at most sizeBound.
    Input(std::function<QByteArray()> next, qint64 sizeHint, qint64 sizeBound);

    // The bytes at hand; empty for pieces.
    const QByteArray &bytes() const { return m_bytes; }
    bool inPieces() const { return m_pieces != nullptr; }
    qint64 sizeHint() const { return m_pieces ? m_pieces->sizeHint : m_bytes.size(); }
    qint64 sizeBound() const { return m_pieces ? m_pieces->sizeBound : m_bytes.size(); }

    struct Pieces
    {
        std::function<QByteArray()> next;
        std::vector<QByteArray> made;
        bool ended = false;
        qint64 sizeHint = 0;
        qint64 sizeBound = 0;
    };
    Pieces *pieces() const { return m_pieces.get(); }

private:
    QByteArray m_bytes;
    std::shared_ptr<Pieces> m_pieces;
};

struct OperationResult
{
    gpgme_error_t error = 0;
    // The output passed RunOptions::outputLimit and the engine was stopped.
    bool outputTooLarge = false;
    // What went wrong in words where the error code alone would mislead (may be empty).
    QString detail;

    bool ok() const { return error == 0; }
    bool cancelled() const { return gpgme_err_code(error) == GPG_ERR_CANCELED; }
};

// One key as the keyring lists it, named by its fingerprint.
struct KeyRecord
{
    QString fingerprint;
    QString keyId; // of the primary key, 16 hex digits
    QString name;  // of the first user id
    QString email;
    bool hasSecretKey = false;
    bool canEncrypt = false; // an encryption subkey that can be used now
    bool revoked = false;
    bool expired = false;
    bool disabled = false;
    bool invalid = false;
    QDateTime expires;                                  // of the primary key; invalid: never
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN; // of the first user id
    int activeUserIds = 0;                              // user ids that are not revoked
    // Of the first valid user id, which may name the key's owner; both empty when none is valid.
    QString vouchedName;
    QString vouchedEmail;
};

struct KeyListResult : OperationResult
{
    QList<KeyRecord> keys;
};

struct ImportedKey
{
    QString fingerprint;
    gpgme_error_t result = 0;
    unsigned status = 0; // GPGME_IMPORT_NEW, _UID, _SIG, _SUBKEY, _SECRET bits
    // As the keyring holds the key after the import.
    bool expired = false;
    bool revoked = false;
};

struct ImportResult : OperationResult
{
    int considered = 0;
    int noUserId = 0;
    int imported = 0;
    int unchanged = 0;
    int newUserIds = 0;
    int newSubkeys = 0;
    int newSignatures = 0;
    int newRevocations = 0;
    int secretRead = 0;
    int secretImported = 0;
    int secretUnchanged = 0;
    int notImported = 0;
    int skippedV3Keys = 0;
    QList<ImportedKey> keys;
    // The import failed or was cancelled, and keys, imported and secretImported say what the
    // keyring gained all the same (by comparing it before and after): GnuPG cannot roll back.
    bool partial = false;
};

struct EncryptResult : OperationResult
{
    QByteArray output;
    QStringList invalidRecipients; // fingerprints or ids the engine refused
    QStringList invalidNamed;      // the same as "0xID (Name <mail>)" where the keyring knows them
    // The engine encrypted for other keys than the ones asked for; detail says more.
    bool recipientsChanged = false;
};

struct SignatureInfo
{
    gpgme_error_t status = 0; // 0: good; GPG_ERR_BAD_SIGNATURE, GPG_ERR_NO_PUBKEY, GPG_ERR_KEY_EXPIRED ...
    unsigned summary = 0;     // gpgme_sigsum_t bits
    QString fingerprint;      // or the key id when the key is missing
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;
    QDateTime created;
    QDateTime expires;
    // Filled from the keyring when the signer's key is there: its first valid user id, or,
    // when none is valid, its first one that is not revoked (nameVouched false).
    QString name;
    QString email;
    bool nameVouched = false;
};

struct DecryptResult : OperationResult
{
    QByteArray output;
    QString unsupportedAlgorithm;
    QStringList recipientKeyIds; // the keys the message was encrypted to
    QStringList recipientsNamed; // after "No secret key": the same as "0xID (Name <mail>)"
    bool symmetric = false;      // protected by a password only
    bool integrityFailure = false;
    QList<SignatureInfo> signatures;
};

// A new key pair: at least a name or an e-mail. An empty passphrase leaves the secret key
// unprotected; an invalid expiry date means it never expires.
struct GenerateKeyParams
{
    QString name;
    QString email;
    QByteArray passphrase;
    QDateTime expires;
    // "future-default" (Ed25519 with a Curve25519 encryption subkey) or "rsa3072".
    QString algorithm = QStringLiteral("future-default");
};

struct GenerateKeyResult : OperationResult
{
    QString fingerprint;
};

struct ExportResult : OperationResult
{
    QByteArray data; // armored
};

struct SubkeyDetails
{
    QString keyId;
    QString fingerprint;
    QString algorithm; // "ed25519", "rsa3072" ...
    int algorithmId = 0;
    unsigned length = 0;
    QDateTime created;
    QDateTime expires; // invalid: never
    bool canCertify = false;
    bool canSign = false;
    bool canEncrypt = false;
    bool canAuthenticate = false;
    bool revoked = false;
    bool expired = false;
    bool disabled = false;
    bool invalid = false;
    bool secret = false;
};

// Someone's signature on a user id, vouching that it belongs to the key.
struct Certification
{
    QString keyId;  // the certifying key
    QString userId; // its user id as the keyring knows it; empty when the key is not in the keyring
    bool revoked = false;
    bool expired = false;
    bool exportable = true;
    // Made with a key whose secret part is in the keyring: by the user.
    bool byOwnKey = false;
};

struct UserIdDetails
{
    QString userId;
    QString name;
    QString email;
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;
    bool revoked = false;
    bool invalid = false;
    // Certifications by other keys (self-signatures left out), in the engine's order.
    QList<Certification> certifications;
};

struct KeyDetails
{
    QString fingerprint;
    QString keyId;
    bool revoked = false;
    bool expired = false;
    bool disabled = false;
    bool invalid = false;
    bool canEncrypt = false;
    bool hasSecretKey = false;
    // Where the keyring got the key: a web key directory, a key server, a file ...
    gpgme_keyorg_t origin = GPGME_KEYORG_UNKNOWN;
    QList<UserIdDetails> userIds;
    QList<SubkeyDetails> subkeys; // the primary key first
};

struct KeyDetailsResult : OperationResult
{
    KeyDetails details;
};

struct VerifyResult : OperationResult
{
    QList<SignatureInfo> signatures;
    // What an inline-signed message carried; empty for a clear-signed text, which is readable as it is.
    QByteArray content;
    // A signature alone, without the data it signs: the engine would check it over empty data.
    bool withoutSignedText = false;
    // A clear-signed text whose headers or dash-escaping make the text as shown differ from what
    // the signature covers.
    bool notCovered = false;
};

struct SignResult : OperationResult
{
    QByteArray output;
};

struct CertifyResult : OperationResult
{
    // Why nothing was done although nothing failed.
    enum class Refusal {
        None,
        OwnKey,           // the key's secret part is in the keyring: it is the user's own
        Unusable,         // revoked or expired
        AlreadyCertified, // every chosen user id already carries the signer's valid certification
        TooManyUserIds,   // more than certifyUserIdLimit chosen
    };
    Refusal refusal = Refusal::None;
    QStringList certifiedUserIds; // those the run certified, or would have been (TooManyUserIds)
};

// The most user ids one certification takes. The engine unlocks the signing key anew for each
// one (the agent keeps no passphrase), about 0.4 s apiece: a key with thousands of them would
// keep it busy for a quarter of an hour, and nobody compares that many identities.
constexpr int certifyUserIdLimit = 100;

// Answers every request with one password: for messages protected by a password only.
class FixedPassphrase : public PassphraseProvider
{
public:
    explicit FixedPassphrase(const QByteArray &password) : m_password(password) {}
    ~FixedPassphrase() override { m_password.fill('\0'); }
    bool providePassphrase(const Request &, QByteArray &passphrase) override
    {
        passphrase = m_password;
        return true;
    }

private:
    QByteArray m_password;
};

KeyListResult listKeys(const RunOptions &options);
ImportResult importKeys(const RunOptions &options, const QByteArray &keyData);
OperationResult deleteKeys(const RunOptions &options, const QStringList &keyIds);
EncryptResult encrypt(const RunOptions &options, const QStringList &keyIds, const Input &input);
// Decrypts and verifies; a rejected passphrase is asked again up to three times.
DecryptResult decrypt(const RunOptions &options, const QByteArray &input);

GenerateKeyResult generateKey(const RunOptions &options, const GenerateKeyParams &params);
// Only public material, whatever the keyring holds.
ExportResult exportPublicKey(const RunOptions &options, const QString &fingerprint);
// The secret key, armored; the engine asks for its passphrase through options.passphrase.
ExportResult exportSecretKey(const RunOptions &options, const QString &fingerprint);
KeyDetailsResult keyDetails(const RunOptions &options, const QString &fingerprintOrId);

// Certifies the chosen user ids of the key with the secret key of signerFingerprint (all of them
// when userIds is empty); only in this keyring when localOnly, else exportable. A rejected
// passphrase is asked again up to three times.
CertifyResult certifyKey(const RunOptions &options, const QString &fingerprint, const QString &signerFingerprint,
                         const QStringList &userIds, bool localOnly);

// Why a key is revoked, as OpenPGP codes it.
enum class RevocationReason { Unspecified = 0x00, Superseded = 0x01, Compromised = 0x02, NoLongerUsed = 0x03 };

struct RevocationCertificateResult : OperationResult
{
    QByteArray data; // armored, ready to import
};

// The primary key and every subkey that is not revoked (expired ones included, so that an expired
// key comes back whole) expire at expires; an invalid one means never.
OperationResult setExpiry(const RunOptions &options, const QString &fingerprint, const QDateTime &expires);
// The current passphrase comes from options.passphrase (asked again up to three times when the
// engine rejects it); newPassphrase protects the key afterwards, empty: unprotected.
OperationResult changePassword(const RunOptions &options, const QString &fingerprint, const QByteArray &newPassphrase);
// The same with the new passphrase asked for once the engine wants it (on the operation's thread),
// after the current one; false: cancelled.
OperationResult changePassword(const RunOptions &options, const QString &fingerprint,
                               const std::function<bool(QByteArray &)> &newPassphrase);
// "Name <mail>", "Name" or "<mail>", as a new key pair's user id is made.
OperationResult addUserId(const RunOptions &options, const QString &fingerprint, const QString &name,
                          const QString &email);
// userId exactly as the key lists it.
OperationResult revokeUserId(const RunOptions &options, const QString &fingerprint, const QString &userId);
// Revokes the whole key; description may span lines.
OperationResult revokeKey(const RunOptions &options, const QString &fingerprint, RevocationReason reason,
                          const QString &description);
// Gives the key whose secret part the keyring holds ultimate owner trust, as the engine gives a
// key made in the keyring: its user ids are then valid, and what it certifies too.
OperationResult trustAsOwnKey(const RunOptions &options, const QString &fingerprint);
// The engine reads back no signature whose hashed data pass 10000 bytes (a key revoked with a
// longer reason could no longer be read from the keyring): what is left for the description,
// with room for the signature's other data. A longer one is refused with GPG_ERR_TOO_LARGE.
constexpr qsizetype revocationDescriptionLimit = 9900;
// The description's size as the engine keeps it: UTF-8, its lines trimmed, blank ones left out.
qsizetype revocationDescriptionSize(const QString &description);
// The certificate the engine wrote when it made the key (in the keyring's openpgp-revocs.d),
// with the mark that keeps it from being imported by accident removed. GPG_ERR_NOT_FOUND when
// the keyring keeps none for the key.
RevocationCertificateResult revocationCertificate(const RunOptions &options, const QString &fingerprint);
// The same file as the engine keeps it: importing it revokes nothing until the mark is removed.
RevocationCertificateResult keptRevocationCertificate(const RunOptions &options, const QString &fingerprint);

// Whether a name or e-mail address may go into a user id: no control characters (a NUL would
// cut it short in the engine), no format characters (direction overrides, zero-width ones) and
// no line or paragraph separators, which would make a key pose as another one on screen.
bool fitForUserId(const QString &text);

// A user id as it may be shown: bidirectional overrides, zero-width and other format or control
// characters and line breaks become a visible mark, so a key cannot pose as another one.
QString displaySafe(const QString &text);
// A fingerprint in groups of four, as key managers print it for comparing by eye.
QString groupedFingerprint(const QString &fingerprint);

// Checks a clear-signed text or an inline-signed message. A detached signature is refused (there
// is no data to check it over), and so is a clear-signed text whose signature covers anything but
// the text between its headers and its signature.
VerifyResult verify(const RunOptions &options, const QByteArray &input);
// A clear-signed text, signed with the secret key of signerFingerprint.
SignResult sign(const RunOptions &options, const QString &signerFingerprint, const QByteArray &input);
// Encrypts for keyIds as encrypt() does and signs with the secret key of signerFingerprint.
EncryptResult encryptAndSign(const RunOptions &options, const QStringList &keyIds, const QString &signerFingerprint,
                             const Input &input);
// A message protected by a password only; the password is what options.passphrase answers.
EncryptResult encryptSymmetric(const RunOptions &options, const Input &input);

// GPGME's text for an error, decoded from the locale's encoding.
QString errorString(gpgme_error_t err);
QString errorSource(gpgme_error_t err);

} // namespace velmora
