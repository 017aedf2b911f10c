#pragma once

// Shared by the core's sources only.

#include "armor.h"
#include "cryptcore.h"
#include "gpgmeholders.h"

#include <QByteArray>
#include <QHash>

#include <cstdio>
#include <cstring>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

// The engine's configuration tool: the one beside the engine, else one on PATH; empty when none.
// GPGME does not look for it (see initialiseGpgme()).
QString configTool(const EngineConfig &engine);
// The error of an operation on an engine that cannot be used.
gpgme_error_t engineUnusable(const RunOptions &options);
// One question to a GnuPG daemon (agent, dirmngr) over its socket, with libassuan's own reads:
// GPGME 1.18 hands each read of an assuan connection to its trace with the read's length, and a
// read the daemon ends with a reset (a daemon shutting down) has a length of -1, which the trace
// walks until it crashes. data gets each piece of the answer's data, status each status line
// ("KEYWORD args"), both with hook; either may be null, and an error one returns ends the
// question with it. A cancellation ends a running question at once, with GPG_ERR_CANCELED.
using AssuanData = gpg_error_t (*)(void *hook, const void *data, size_t length);
using AssuanStatus = gpg_error_t (*)(void *hook, const char *line);
gpgme_error_t askAssuan(const QByteArray &socket, const char *command, AssuanData data, AssuanStatus status, void *hook,
                        const Cancellation *cancel = nullptr);
// Makes this process the one that GPGME's engines (and what they leave behind) fall to when the
// process that started them ends, so that the engine watch finds them among its children.
void adoptEngines();

struct GpgmeContextDeleter
{
    void operator()(gpgme_ctx_t ctx) const { gpgme_release(ctx); }
};
using GpgmeContext = std::unique_ptr<std::remove_pointer_t<gpgme_ctx_t>, GpgmeContextDeleter>;

// Bridges GPGME's passphrase callback to a PassphraseProvider for one operation.
struct PassphraseBridge
{
    PassphraseProvider *provider = nullptr;
    // Loopback mode gives one answer per run, so a rejected one is asked again by running
    // again; the first request of that run is told.
    bool previousRejected = false;
    bool asked = false;
    bool symmetricAsked = false;
    // The engine said "Bad passphrase" in a status line of the current run (where watched).
    bool rejectedInRun = false;
    bool stopOnRejection = false;
};

// Output bytes that stop the engine once they pass a limit.
struct LimitedSink
{
    QByteArray bytes;
    qint64 limit = defaultOutputLimit;
    bool exceeded = false;
    // Told of every write (RunOptions::outputWritten); may be null.
    const std::function<void(const QByteArray &)> *written = nullptr;
    // The bytes are a secret: a buffer outgrown is wiped before it is let go of.
    bool secret = false;
    // Set by armorOutput(): output the engine writes in binary is armored as it comes in.
    bool armorBinary = false;
    enum class Form { Unknown, Binary, Armored };
    Form form = Form::Unknown;
    ArmorWriter armor;

    // Empty again, for another run of the engine.
    void restart()
    {
        bytes.clear();
        exceeded = false;
        form = Form::Unknown;
        armor.reset();
    }
};

// Overwrites what the engine's output left on this thread's stack below the caller: GPGME reads
// it in pieces into a buffer there.
void wipeStackBelow();

// One operation's GPGME context: configured for the engine and keyring, armored, asking the
// bridge for passphrases and reporting progress; registered with the cancellation while it lives.
class OperationContext
{
public:
    explicit OperationContext(const RunOptions &options);
    ~OperationContext();

    OperationContext(const OperationContext &) = delete;
    OperationContext &operator=(const OperationContext &) = delete;

    // 0 when the context is ready to run; otherwise why not (no engine, cancelled ...).
    gpgme_error_t error() const { return m_error; }
    gpgme_ctx_t get() const { return m_ctx.get(); }
    PassphraseBridge &passphrase() { return m_bridge; }
    const RunOptions &options() const { return m_options; }
    // The error to report for err: cancellation wins over what the engine said about it.
    gpgme_error_t finish(gpgme_error_t err) const;
    // The operation's own use of the engine's status lines (every line but progress); the
    // context watches them for rejected passphrases first. Handlers are called in the order
    // they were added; the first error one returns ends the run.
    using StatusHandler = std::function<gpgme_error_t(const char *keyword, const char *args)>;
    void setStatusHandler(StatusHandler handler);
    // A rejected passphrase ends the run at once: an operation that asks once per secret subkey
    // would go on and ask for the next one without saying that the last answer was wrong.
    void stopOnRejection();
    // Runs attempt (one run of the engine) again while the engine rejects the passphrase, three
    // runs at most, and then tells the provider whether the answers may be kept.
    gpgme_error_t runAskingAgain(const std::function<gpgme_error_t()> &attempt);

private:
    static gpgme_error_t onStatus(void *hook, const char *keyword, const char *args);
    void watchStatus();

    const RunOptions &m_options;
    GpgmeContext m_ctx;
    PassphraseBridge m_bridge;
    std::vector<StatusHandler> m_statusHandlers;
    bool m_settled = false;
    gpgme_error_t m_error = 0;
    bool m_attached = false;
};

// Whether the engine wrote a status line: GPGME reports an engine killed part-way through an
// encryption as a success with what it had written so far, so its closing line is what tells.
struct StatusSeen
{
    // A null keyword: any status line at all.
    explicit StatusSeen(OperationContext &ctx, const char *keyword);
    const char *keyword;
    bool seen = false;
};

// GPGME copies of bytes that the caller keeps alive while the operation runs.
gpgme_error_t newInputData(GpgmeData &data, const QByteArray &bytes);
// Where a data object of an input in pieces is.
struct InputReader
{
    Input::Pieces *pieces = nullptr;
    size_t piece = 0;
    qsizetype offset = 0;
};
// An input data object of input, read through reader where it is in pieces; input and reader
// outlive the data object.
gpgme_error_t newInputData(GpgmeData &data, const Input &input, InputReader &reader);
// An output data object writing into sink; the sink must outlive the data object.
gpgme_error_t newOutputData(GpgmeData &data, LimitedSink &sink);
// The engine is asked for a binary message, which the sink armors on this side as it reads it:
// the engine, on one core, does the rest of its work the sooner. A keyring whose gpg.conf says
// "armor" gets its armor from the engine, and the sink keeps it as it is; one whose gpg.conf
// asks for armor headers ("comment", "emit-version") is left to the engine's armor.
void armorOutput(OperationContext &ctx, LimitedSink &sink);
// After the run: the end of the armor the sink made (its last line, checksum and end line).
void finishArmor(LimitedSink &sink);

QString fromEngine(const char *text);
// Looks a key up by id or fingerprint; null when the keyring does not have it.
GpgmeKey findKey(OperationContext &ctx, const QString &id, bool secret = false);
// The public keys of ids in their order, looked up in one engine run; null for those the keyring
// does not have.
std::vector<GpgmeKey> findKeys(OperationContext &ctx, const QStringList &ids);
// The keys of keyIds and their null-terminated array for an encryption; false, with result's
// error, invalid recipient and detail filled, when the keyring lacks one of them.
[[nodiscard]] bool recipientKeys(OperationContext &ctx, const QStringList &keyIds, EncryptResult &result,
                                 std::vector<GpgmeKey> &keys, std::vector<gpgme_key_t> &recipients);
// Makes the secret key of signer the context's one signer; fills result's error and detail when
// the keyring has no such key.
[[nodiscard]] bool addSigner(OperationContext &ctx, const QString &signer, OperationResult &result);
// addSigner() with the key a listing or an earlier lookup of this keyring found, where there is
// one, so no listing is run; *known tells which. The engine checks the secret key when it signs:
// should it refuse the key, forgetSigner() and a signer looked up anew tell the same as before.
[[nodiscard]] bool addKnownSigner(OperationContext &ctx, const QString &signer, OperationResult &result, bool *known);
void forgetSigner(const EngineConfig &engine, const QString &signer);
// The keys with a secret part that a whole listing of the keyring found, in place of those known.
void rememberListedSigners(const EngineConfig &engine, std::vector<GpgmeKey> keys);
// Runs the operation that start() begins (a gpgme_op_*_start call) on an event loop of our own,
// which gives the pipes to the engine a large buffer: large texts pass several times faster.
// The loop also watches the engine: a cancellation ends the engine processes of this run (and
// no other process), and an engine that has ended while its pipes stay open ends the run with
// engineEndedError().
gpgme_error_t runWithLargePipes(OperationContext &ctx, const std::function<gpgme_error_t()> &start);
// The same for a key listing that start() begins: every key listed goes to onKey, in order.
gpgme_error_t runKeyListing(OperationContext &ctx, const std::function<gpgme_error_t()> &start,
                            const std::function<void(GpgmeKey)> &onKey);
// An import that start() begins on the context (gpgme_op_import_start or gpgme_op_receive_keys_start),
// with the result importKeys() gives, what a failed or cancelled one left included; unread tells
// whether the engine stopped reading its input before the end (false where there is none).
// publicOnly: the input holds no secret part (it was taken out), so secret keys are not compared.
// fingerprints: when not empty, the input holds these keys and no other, so only they are compared.
// read: the input's keys as the engine read them before from the same packets (a preview), by
// fingerprint; a key the import adds is as read, so the keyring need not be asked for it again,
// and where it holds every key of a public-only input, not before the import either.
struct ReadKeyState
{
    bool expired = false;
    bool revoked = false;
};
ImportResult runImport(const RunOptions &options, const std::function<gpgme_error_t(gpgme_ctx_t)> &start,
                       const std::function<bool()> &unread, bool publicOnly = false,
                       const QStringList &fingerprints = QStringList(),
                       const QHash<QString, ReadKeyState> &read = QHash<QString, ReadKeyState>());
// What a run reports whose engine ended before it was done.
gpgme_error_t engineEndedError();
// err, or a verification's "no signature" (GPG_ERR_NO_DATA, from GPGME or for want of signatures)
// when the engine never spoke: it ended before it was done (killed, or never ran its program),
// and GPGME takes an engine that died without a word for one that found no signature.
gpgme_error_t unlessSilent(const StatusSeen &spoke, gpgme_error_t err);
// The engine takes the first "=" of an armor (its padding, or the checksum line) for the end of
// its data: data of a multiple of three bytes without a checksum it reads on into the end line,
// and what it makes of that line spoils the message. input with the checksum its last armor (a
// clear-signed text's signature, a message) lacks; anything else as it is.
QByteArray withArmorChecksum(const QByteArray &input);
// Output data objects for large texts: GPGME reads them from the engine in larger pieces.
void useLargeBuffers(const GpgmeData &data);
// Input data objects: GPGME writes them to the engine in pieces of 64 KiB instead of 4 KiB.
void useInputBuffers(const GpgmeData &data);
// The signatures of the last verification on ctx, with the signers' names from the keyring.
void collectSignatures(OperationContext &ctx, QList<SignatureInfo> &signatures);

// After an encryption run: an engine that wrote part of a message without its closing line
// (ended false) failed, and recipients the engine refused are listed with their names, by the
// fingerprint given for the name the engine used where there is one.
void checkEncryptionRun(OperationContext &ctx, EncryptResult &result, bool ended, bool wroteAny,
                        const QHash<QString, QString> &fingerprints = {});
// The key ids of a message's public-key session-key packets (armored or not); false when they cannot be
// read (expected: how many there should be).
bool sessionKeyRecipients(const QByteArray &armored, int expected, QStringList &keyIds);
// A name mapping in gpg.conf (a group named like a key) can send a message to other keys than the
// chosen ones: the message must be for exactly those. Otherwise result says so and loses its output.
bool checkRecipients(EncryptResult &result, const std::vector<GpgmeKey> &keys);
// The same for a message elsewhere (its start, armored or not).
bool checkRecipients(EncryptResult &result, const QByteArray &message, const std::vector<GpgmeKey> &keys);

// The key ids of the subkeys of every key that a whole listing of a keyring found.
struct ListedSubkeys
{
    void add(gpgme_key_t key);

    QHash<QString, QStringList> byFingerprint;
    // The fingerprint by the primary key's id; empty where two keys have the same id.
    QHash<QString, QString> byKeyId;
};
// In place of those known for the keyring: an encryption for its keys then checks its message
// against them without a lookup of the keys.
void rememberListedSubkeys(const EngineConfig &engine, ListedSubkeys listed);

class KeyLookup;

// The recipients of an encryption given to the engine as their ids (gpgme_op_encrypt_ext), so
// that no run of the engine looks their keys up first: each run forks this process, and the fork
// costs the more the more memory the process holds (a large text). The check of the message
// afterwards takes the keys' subkeys from the keyring's last listing; the keys a listing did not
// show are looked up beside the engine. A run that went wrong, or a message those subkeys do not
// account for, has the keys looked up after all: it ends as it would after a lookup first.
class RecipientIds
{
public:
    RecipientIds(const RunOptions &options, const QStringList &ids);
    ~RecipientIds();
    RecipientIds(const RecipientIds &) = delete;
    RecipientIds &operator=(const RecipientIds &) = delete;

    // Whether the engine can be given the ids as they are: key ids and fingerprints in hex, with
    // nothing to misread.
    static bool usable(const QStringList &ids);
    // For gpgme_op_encrypt_ext: one id a line, none taken for an option.
    const char *lines() const { return m_lines.constData(); }
    // After each start of the engine.
    void engineStarted();
    // After the run, with the start of the message (made only where it is needed): false, with
    // result filled as recipientKeys() would have, when the keyring lacks one of the keys.
    [[nodiscard]] bool settle(OperationContext &ctx, EncryptResult &result,
                              const std::function<QByteArray()> &messageStart);
    // The fingerprints of the ids, for the engine's refusals (checkEncryptionRun()).
    const QHash<QString, QString> &fingerprints() const { return m_fingerprints; }
    // checkRecipients() for the message, unless settle() found it to be for the keys already.
    bool check(EncryptResult &result, const QByteArray &message);

private:
    const RunOptions &m_options;
    QStringList m_ids;
    QByteArray m_lines;
    // From the last listing; empty when a key is not known.
    QList<QStringList> m_knownSubkeys;
    std::unique_ptr<KeyLookup> m_lookup;
    std::vector<GpgmeKey> m_keys;
    QHash<QString, QString> m_fingerprints;
    bool m_checked = false;
};

// Room for an armored copy of input, whatever the output limit: it is about a third larger.
qint64 armoredOutputLimit(const RunOptions &options, qint64 inputSize);
// The sink stopped the engine: the result says so, whatever error the failed write left.
// Returns whether it did.
bool markTooLarge(OperationResult &result, const LimitedSink &sink);
// Also a run without an error that wrote nothing (a dry-run in gpg.conf, for one) is no success;
// what says what was missing.
void checkOutput(OperationResult &result, const LimitedSink &sink, const char *what);

// What the engine says about the message's integrity protection, whatever its configuration
// lets it do about it.
struct IntegrityWatch
{
    bool decrypted = false;
    bool bad = false;
    bool protectedWell = false; // a good MDC or AEAD

    // With ignore-mdc-error in gpg.conf a tampered message still ends in DECRYPTION_OKAY; only
    // the missing GOODMDC tells.
    bool failed() const { return decrypted && (bad || !protectedWell); }

    static gpgme_error_t onStatus(void *hook, const char *keyword, const char *args)
    {
        auto *self = static_cast<IntegrityWatch *>(hook);
        if (!keyword)
            return 0;
        if (!std::strcmp(keyword, "BEGIN_DECRYPTION") || !std::strcmp(keyword, "DECRYPTION_OKAY")) {
            self->decrypted = true;
        } else if (!std::strcmp(keyword, "BADMDC") || !std::strcmp(keyword, "DECRYPTION_FAILED")) {
            self->bad = true;
        } else if (!std::strcmp(keyword, "GOODMDC")) {
            self->protectedWell = true;
        } else if (!std::strcmp(keyword, "DECRYPTION_INFO") && args) {
            // "MDC_METHOD SYM_ALGO [AEAD_ALGO]"
            self->decrypted = true;
            int mdc = 0, sym = 0, aead = 0;
            if (std::sscanf(args, "%d %d %d", &mdc, &sym, &aead) >= 3 && aead != 0)
                self->protectedWell = true;
        }
        return 0;
    }
};

// The passphrase of one secret key for an operation that changes or gives out the key: the
// requests are named after the key (the engine names none for some of them) and asked afresh,
// and the agent is told to forget what it may hold. What the user typed answers the operation's
// further requests, and goes with the operation.
class KeyPassphrase : public PassphraseProvider
{
public:
    explicit KeyPassphrase(const RunOptions &options);
    ~KeyPassphrase() override;
    KeyPassphrase(const KeyPassphrase &) = delete;
    KeyPassphrase &operator=(const KeyPassphrase &) = delete;

    // Names the key, and has the agent forget what it holds for it.
    void setKey(gpgme_key_t key, const QString &suffix = QString());
    bool providePassphrase(const Request &request, QByteArray &passphrase) override;
    void passphraseRejected() override;

private:
    PassphraseProvider *m_user;
    EngineConfig m_engine;
    QString m_hint;
    QByteArray m_answer;
};

// Makes the keyring's agent forget the passphrases it holds for key's parts, or every one it holds
// when key is null or its keygrips are not known (it may have been started with a cache of its
// own); nothing to do when it is not running.
void flushAgentPassphrases(const EngineConfig &engine, gpgme_key_t key = nullptr);

// The user id that may name the key's owner: the first one that is valid (vouched for by the
// user's own key or one the user trusts), never a revoked or invalid one; null when none is.
gpgme_user_id_t vouchedUserId(gpgme_key_t key);
// The user id to name the key by: the vouched one, else the first that is neither revoked nor
// invalid (named with a warning that nothing vouches for it), else, for a revoked key, its
// first one; else null.
gpgme_user_id_t shownUserId(gpgme_key_t key);

// "0xID (Name <mail>)", or "0xID" alone for a key the keyring lacks.
QStringList namedKeys(OperationContext &ctx, const QStringList &ids);

} // namespace velmora
