#include "cryptcore_p.h"

#include <QCoreApplication>
#include <QSet>

#include <cctype>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

// The binary start of an armored message: enough for its session-key packets, which come first.
QByteArray dearmoredStart(const QByteArray &armored, qsizetype wanted)
{
    qsizetype at = armored.indexOf("-----BEGIN PGP MESSAGE-----");
    // Not armored: the packets themselves.
    if (at < 0)
        return !armored.isEmpty() && (uchar(armored.at(0)) & 0x80) ? armored.left(wanted) : QByteArray();
    // The armor's header lines end at the first empty line.
    at = armored.indexOf('\n', at);
    // Here at is the line feed before the next line to read, or -1 once the input ends. Trimming
    // lets a line holding only a carriage return count as empty.
    while (at >= 0) {
        const qsizetype next = armored.indexOf('\n', at + 1);
        const QByteArray line = armored.mid(at + 1, next < 0 ? -1 : next - at - 1).trimmed();
        at = next;
        if (line.isEmpty())
            break;
    }
    if (at < 0)
        return QByteArray();
    QByteArray base64;
    // Four characters carry three bytes, rounded up: one expected key asks for 9216 bytes, so
    // 12288 characters. A large message is thus not decoded whole.
    const qsizetype wantedChars = (wanted + 2) / 3 * 4;
    while (at >= 0 && base64.size() < wantedChars) {
        const qsizetype next = armored.indexOf('\n', at + 1);
        const QByteArray line = armored.mid(at + 1, next < 0 ? -1 : next - at - 1).trimmed();
        if (line.startsWith('=') || line.startsWith('-'))
            break;
        base64 += line;
        at = next;
    }
    // An incomplete group of four is dropped: 66 characters become 64, which give 48 bytes.
    base64.truncate(base64.size() / 4 * 4);
    return QByteArray::fromBase64(base64);
}

QString hexKeyId(const uchar *bytes)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 8).toHex().toUpper());
}

} // namespace

// True only when a packet of another kind follows the session keys, which proves the list
// complete. On false, keyIds may still hold the ids read so far.
bool sessionKeyRecipients(const QByteArray &armored, int expected, QStringList &keyIds)
{
    keyIds.clear();
    // A public-key session-key packet is a few hundred bytes, a few kilobytes for the largest keys.
    const QByteArray bytes = dearmoredStart(armored, qsizetype(expected + 1) * 4096 + 1024);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        const uchar first = p[at];
        if (!(first & 0x80))
            return false;
        int tag = 0;
        qsizetype length = 0;
        qsizetype header = 1;
        if (first & 0x40) {
            tag = first & 0x3f;
            if (at + 1 >= size)
                return false;
            const uchar o1 = p[at + 1];
            if (o1 < 192) {
                length = o1;
                header = 2;
            } else if (o1 < 224) {
                if (at + 2 >= size)
                    return false;
                // 193 followed by 10 gives 256 + 10 + 192 = 458.
                length = ((qsizetype(o1) - 192) << 8) + p[at + 2] + 192;
                header = 3;
            } else if (o1 == 255) {
                if (at + 5 >= size)
                    return false;
                length = (qsizetype(p[at + 2]) << 24) | (qsizetype(p[at + 3]) << 16) | (qsizetype(p[at + 4]) << 8) |
                         p[at + 5];
                header = 6;
            } else {
                length = -1; // partial lengths: only the encrypted data itself
            }
        } else {
            // Old format: 0x85 is tag 1 with length type 1, so two length bytes follow and the
            // header takes three.
            tag = (first >> 2) & 0x0f;
            const int lengthType = first & 3;
            const int lengthBytes = lengthType == 3 ? 0 : 1 << lengthType;
            if (lengthBytes == 0) {
                length = -1;
            } else {
                if (at + lengthBytes >= size)
                    return false;
                for (int i = 1; i <= lengthBytes; ++i)
                    length = (length << 8) | p[at + i];
                header = 1 + lengthBytes;
            }
        }
        if (tag == 10 && length >= 0) { // a marker: nothing to say
            at += header + length;
            continue;
        }
        if (tag != 1) // the end of the session keys; a password's (3) counts as a stranger
            return tag != 3 && !keyIds.isEmpty();
        // Only the id itself must lie within the bytes at hand. A body cut off after it moves at
        // past the end, and the loop then finishes with false.
        if (length < 10 || at + header + 9 > size)
            return false;
        keyIds.append(hexKeyId(p + at + header + 1)); // after the version byte
        at += header + length;
    }
    return false;
}

void checkEncryptionRun(OperationContext &ctx, EncryptResult &result, bool ended, bool wroteAny,
                        const QHash<QString, QString> &fingerprints)
{
    // What wrote nothing at all is told apart by the caller.
    if (!result.error && !ended && wroteAny) {
        result.error = engineEndedError();
        result.detail = QCoreApplication::translate("velmora", "The engine ended before the encryption was done.");
    }
    // This result belongs to the context and lasts only until its next operation, so the names are
    // copied before namedKeys() is given the context.
    if (const gpgme_encrypt_result_t r = gpgme_op_encrypt_result(ctx.get())) {
        for (gpgme_invalid_key_t bad = r->invalid_recipients; bad; bad = bad->next) {
            const QString name = fromEngine(bad->fpr);
            result.invalidRecipients.append(fingerprints.value(name, name));
        }
    }
    if (!result.error && !result.invalidRecipients.isEmpty())
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_UNUSABLE_PUBKEY);
    if (gpgme_err_code(result.error) == GPG_ERR_UNUSABLE_PUBKEY)
        result.invalidNamed = namedKeys(ctx, result.invalidRecipients);
}

namespace {

QStringList subkeyIds(gpgme_key_t key)
{
    QStringList ids;
    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
        if (sub->keyid)
            ids.append(fromEngine(sub->keyid));
    }
    return ids;
}

// Whether message is for each of the keys (the key ids of their subkeys) once, and for no other
// key; found gets the key ids it is for.
bool onlyFor(const QByteArray &message, const QList<QStringList> &keys, QStringList &found)
{
    const bool readable = sessionKeyRecipients(message, int(keys.size()), found);
    // Each chosen key must appear once, with one of its own subkeys, and no other key at all.
    QSet<QString> unmatched(found.cbegin(), found.cend());
    bool complete = readable && found.size() == keys.size() && unmatched.size() == found.size();
    for (const QStringList &subkeys : keys) {
        bool present = false;
        for (const QString &id : subkeys) {
            if (unmatched.remove(id))
                present = true;
        }
        complete = complete && present;
    }
    return complete && unmatched.isEmpty();
}

// The subkeys of the keys that listings of each keyring found, and of those looked up since.
struct SubkeyCache
{
    std::mutex mutex;
    QHash<QString, ListedSubkeys> byKeyring;
};

SubkeyCache &subkeyCache()
{
    static SubkeyCache cache;
    return cache;
}

// The subkeys of the keys of ids as the keyring's listing showed them; empty unless it showed all.
QList<QStringList> knownSubkeys(const EngineConfig &engine, const QStringList &ids)
{
    QList<QStringList> known;
    SubkeyCache &cache = subkeyCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    const auto keyring = cache.byKeyring.constFind(engine.homeDir);
    if (keyring == cache.byKeyring.cend())
        return known;
    for (const QString &id : ids) {
        const QString hex = id.toUpper();
        const QString fingerprint = hex.size() == 16 ? keyring->byKeyId.value(hex) : hex;
        const auto key = keyring->byFingerprint.constFind(fingerprint);
        if (fingerprint.isEmpty() || key == keyring->byFingerprint.cend())
            return {};
        known.append(*key);
    }
    return known;
}

void rememberKeys(const EngineConfig &engine, const std::vector<GpgmeKey> &keys)
{
    SubkeyCache &cache = subkeyCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    ListedSubkeys &keyring = cache.byKeyring[engine.homeDir];
    for (const GpgmeKey &key : keys)
        keyring.add(key.get());
}

} // namespace

void ListedSubkeys::add(gpgme_key_t key)
{
    if (!key || !key->fpr || !key->subkeys || !key->subkeys->keyid)
        return;
    const QString fingerprint = fromEngine(key->fpr).toUpper();
    const QString keyId = fromEngine(key->subkeys->keyid).toUpper();
    const auto named = byKeyId.constFind(keyId);
    if (named == byKeyId.cend())
        byKeyId.insert(keyId, fingerprint);
    else if (*named != fingerprint)
        byKeyId.insert(keyId, QString());
    byFingerprint.insert(fingerprint, subkeyIds(key));
}

void rememberListedSubkeys(const EngineConfig &engine, ListedSubkeys listed)
{
    SubkeyCache &cache = subkeyCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    cache.byKeyring.insert(engine.homeDir, std::move(listed));
}

bool checkRecipients(EncryptResult &result, const std::vector<GpgmeKey> &keys)
{
    return checkRecipients(result, result.output, keys);
}

bool checkRecipients(EncryptResult &result, const QByteArray &message, const std::vector<GpgmeKey> &keys)
{
    QList<QStringList> subkeys;
    for (const GpgmeKey &key : keys)
        subkeys.append(subkeyIds(key.get()));
    QStringList found;
    if (onlyFor(message, subkeys, found))
        return true;
    result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_CONFLICT);
    result.recipientsChanged = true;
    const bool hidden = found.contains(QStringLiteral("0000000000000000"));
    result.detail = hidden ? QStringLiteral("The keyring's gpg.conf hides the message's recipients, so velmora cannot "
                                            "check that it is only for the keys you chose. Nothing was encrypted.")
                           : QStringLiteral("The message would not be only for the keys you chose: the keyring's "
                                            "gpg.conf changes its recipients (a group or a similar setting). "
                                            "Nothing was encrypted.");
    result.output.clear();
    return false;
}

// The recipients' keys, looked up on a thread of their own: beside the engine, or after it.
class KeyLookup
{
public:
    KeyLookup(const RunOptions &options, const QStringList &ids) : m_options(options), m_ids(ids)
    {
        m_options.passphrase = nullptr;
        m_options.progress = nullptr;
        m_options.outputWritten = nullptr;
        // A context attached to the cancellation would take the engine's place there; the
        // lookup is short.
        m_options.cancel = nullptr;
    }
    ~KeyLookup() { wait(); }

    void start()
    {
        // A run asked again keeps the first run's lookup.
        if (m_thread.joinable() || m_done)
            return;
        m_thread = std::thread([this] {
            OperationContext ctx(m_options);
            m_error = ctx.error();
            if (!m_error) {
                m_keys = findKeys(ctx, m_ids);
                m_error = ctx.finish(0);
            }
        });
    }
    void wait()
    {
        if (m_thread.joinable()) {
            m_thread.join();
            m_done = true;
        }
    }
    // After wait(): what recipientKeys() would have said, with the keys for the check.
    bool found(EncryptResult &result, std::vector<GpgmeKey> &keys)
    {
        if (m_error) {
            result.error = m_error;
            return false;
        }
        // Not looked up at all: the engine never started.
        if (m_keys.size() != size_t(m_ids.size())) {
            if (!result.error)
                result.error = gpgme_error(GPG_ERR_GENERAL);
            return false;
        }
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (!m_keys[i]) {
                const QString &id = m_ids.at(qsizetype(i));
                result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_PUBKEY);
                result.invalidRecipients = {id};
                result.invalidNamed.clear();
                result.detail = QStringLiteral("no key for ") + id;
                return false;
            }
        }
        keys = std::move(m_keys);
        return true;
    }

private:
    RunOptions m_options;
    QStringList m_ids;
    std::thread m_thread;
    bool m_done = false;
    std::vector<GpgmeKey> m_keys;
    gpgme_error_t m_error = 0;
};

RecipientIds::RecipientIds(const RunOptions &options, const QStringList &ids)
    : m_options(options), m_ids(ids), m_knownSubkeys(knownSubkeys(options.engine, ids))
{
    m_lines = "--\n";
    for (const QString &id : ids)
        m_lines += id.toLatin1() + '\n';
}

RecipientIds::~RecipientIds() = default;

bool RecipientIds::usable(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (id.size() != 16 && id.size() != 40 && id.size() != 64)
            return false;
        for (const QChar c : id) {
            if (c.unicode() > 0x7f || !std::isxdigit(int(c.unicode())))
                return false;
        }
    }
    return !ids.isEmpty();
}

void RecipientIds::engineStarted()
{
    // Once the engine has started: both starts fork this process, one after the other.
    if (!m_knownSubkeys.isEmpty())
        return;
    if (!m_lookup)
        m_lookup = std::make_unique<KeyLookup>(m_options, m_ids);
    m_lookup->start();
}

bool RecipientIds::settle(OperationContext &ctx, EncryptResult &result, const std::function<QByteArray()> &messageStart)
{
    if (result.cancelled()) {
        if (m_lookup)
            m_lookup->wait();
        return true;
    }
    if (!m_lookup) {
        const gpgme_encrypt_result_t run = gpgme_op_encrypt_result(ctx.get());
        QStringList found;
        if (!m_knownSubkeys.isEmpty() && !result.error && !(run && run->invalid_recipients) &&
            onlyFor(messageStart(), m_knownSubkeys, found)) {
            m_checked = true;
            return true;
        }
        m_lookup = std::make_unique<KeyLookup>(m_options, m_ids);
        m_lookup->start();
    }
    m_lookup->wait();
    // A key the keyring lacks is reported as before, whatever the engine made of it.
    if (!m_lookup->found(result, m_keys)) {
        result.error = ctx.finish(result.error);
        return false;
    }
    rememberKeys(m_options.engine, m_keys);
    // The engine names a key it refused by the id it was given; the rest of velmora by fingerprint.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i]->fpr)
            m_fingerprints.insert(m_ids.at(qsizetype(i)), fromEngine(m_keys[i]->fpr));
    }
    return true;
}

bool RecipientIds::check(EncryptResult &result, const QByteArray &message)
{
    return m_checked || checkRecipients(result, message, m_keys);
}

} // namespace velmora
