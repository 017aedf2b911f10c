/*
 * Decides whether an encrypted message is for exactly the chosen keys by reading the key ids in
 * its first packets. The message is cut to a short binary start, the packet headers are walked to
 * collect the ids, and these are matched against each chosen key's subkeys. A message that cannot
 * be read this way counts as a mismatch. A separate step completes the result of an encryption run
 * with its errors and refused recipients.
 */
#include "cryptcore_p.h"

#include <QCoreApplication>
#include <QSet>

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

bool checkRecipients(EncryptResult &result, const std::vector<GpgmeKey> &keys)
{
    return checkRecipients(result, result.output, keys);
}

bool checkRecipients(EncryptResult &result, const QByteArray &message, const std::vector<GpgmeKey> &keys)
{
    QStringList found;
    const bool readable = sessionKeyRecipients(message, int(keys.size()), found);
    // Each chosen key must appear once, with one of its own subkeys, and no other key at all.
    QSet<QString> unmatched(found.cbegin(), found.cend());
    // Equal sizes of list and set rule out a repeated id: two packets for the same subkey leave a
    // set of one.
    bool complete = readable && found.size() == int(keys.size()) && unmatched.size() == found.size();
    for (const GpgmeKey &key : keys) {
        bool present = false;
        for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
            // Removing an id lets it serve one key only. If the keys are K and L and the message
            // is for two subkeys of K, the counts agree, but K takes both ids and L is left
            // without one.
            if (sub->keyid && unmatched.remove(fromEngine(sub->keyid)))
                present = true;
        }
        complete = complete && present;
    }
    if (complete && unmatched.isEmpty())
        return true;
    result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_CONFLICT);
    result.recipientsChanged = true;
    const bool hidden = found.contains(QStringLiteral("0000000000000000"));
    result.detail = hidden ? QStringLiteral("The keyring's gpg.conf hides the message's recipients, so velmora cannot "
                                            "check that it is only for the keys you chose. Nothing was encrypted.")
                           : QStringLiteral("The message would not be only for the keys you chose: the keyring's "
                                            "gpg.conf changes its recipients (a group or a similar setting). "
                                            "Nothing was encrypted.");
    // message may be this very output, so it is cleared only after its last use.
    result.output.clear();
    return false;
}

} // namespace velmora
