#include "armor.h"
#include "cryptcore_p.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

QString notCoveredText()
{
    return QCoreApplication::translate("velmora",
                                       "The signed text was altered around its signature (its header lines or "
                                       "dash-escaping): the signature does not cover the text as shown.");
}

QByteArrayView withoutTrailingBlanks(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.chop(1);
    return line;
}

// The line of text that starts at pos, without its trailing blanks; pos moves to the next line.
QByteArrayView nextLine(QByteArrayView text, qsizetype &pos)
{
    qsizetype end = text.indexOf('\n', pos);
    if (end < 0)
        end = text.size();
    const QByteArrayView line = withoutTrailingBlanks(text.sliced(pos, end - pos));
    pos = end + 1;
    return line;
}

// The hash algorithms the engine accepts in a "Hash:" header, with their OpenPGP numbers.
struct HashName
{
    const char *name;
    int id; // 0: a name the engine does not take
};
constexpr HashName hashNames[] = {{"MD5", 0},    {"SHA1", 2},    {"RIPEMD160", 3}, {"SHA224", 11}, {"SHA256", 8},
                                  {"SHA384", 9}, {"SHA512", 10}, {"SHA3-256", 0},  {"SHA3-512", 0}};

// A hash header: "Hash: SHA256" or "Hash: SHA256, SHA512", names of hash algorithms only; the
// numbers of those the engine takes are added to ids (none from a line longer than it reads).
bool isHashHeader(QByteArrayView line, QList<int> &ids)
{
    if (!line.startsWith("Hash: "))
        return false;
    const bool readable = line.size() <= 60;
    const QList<QByteArray> names = line.sliced(6).toByteArray().split(',');
    for (const QByteArray &name : names) {
        const QByteArray trimmed = name.trimmed();
        const auto known = std::find_if(std::begin(hashNames), std::end(hashNames),
                                        [&](const HashName &hash) { return trimmed == hash.name; });
        if (known == std::end(hashNames))
            return false;
        if (known->id && readable)
            ids.append(known->id);
    }
    return true;
}

// A clear-signed block taken apart.
struct ClearSigned
{
    // The lines of the text between its headers and its signature, trailing blanks and
    // dash-escaping removed: what the signature covers and what the window shows.
    QList<QByteArrayView> lines;
    // From the signature's begin line to the end of the block.
    QByteArrayView signature;
    // The hash algorithms the headers name (OpenPGP numbers).
    QList<int> hashes;
};

// false when anything stands in the block that a reader would take as part of the text but the
// signature would not cover: a header other than the hash, an unescaped line with a dash (a
// nested armor line), or no signature at all.
bool splitClearSigned(QByteArrayView block, ClearSigned &parts)
{
    qsizetype pos = 0;
    (void)nextLine(block, pos);
    while (pos < block.size()) {
        const QByteArrayView line = nextLine(block, pos);
        if (line.isEmpty())
            break;
        if (!isHashHeader(line, parts.hashes))
            return false;
    }
    while (pos < block.size()) {
        const qsizetype lineStart = pos;
        QByteArrayView line = nextLine(block, pos);
        if (line == "-----BEGIN PGP SIGNATURE-----") {
            parts.signature = block.sliced(lineStart);
            return true;
        }
        if (line.startsWith('-')) {
            if (!line.startsWith("- "))
                return false;
            line = line.sliced(2);
        }
        parts.lines.append(line);
    }
    return false;
}

bool isBase64(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    });
}

// Longest line the engine hashes whole as detached text; longer ones it cuts, and what it cuts
// off would go unchecked.
constexpr qsizetype longestDetachedLine = 16 * 1024;

// The signature of a clear-signed block as a detached one, when the engine checking it over the
// block's text on its own is sure to judge exactly that text as the cleartext rules define it:
// lines the engine hashes whole, no carriage return inside a line (a detached textual signature
// also matches a text whose lone carriage returns were line breaks), and an armor that holds
// nothing but version 4 textual signatures made with a hash the headers name. Anything else is
// left to the engine's own reading of the whole block.
bool detachedForm(const ClearSigned &parts, QByteArray &armor)
{
    for (const QByteArrayView line : parts.lines) {
        if (line.size() > longestDetachedLine || line.contains('\r'))
            return false;
    }
    // Begin line, headers, an empty line, base64 (padded on its last line only), an optional
    // checksum, the end line, and nothing after it.
    const QByteArrayView text = parts.signature;
    qsizetype pos = 0;
    (void)nextLine(text, pos);
    for (;;) {
        if (pos >= text.size())
            return false;
        const QByteArrayView line = nextLine(text, pos);
        if (line.isEmpty())
            break;
        if (!line.contains(": "))
            return false;
    }
    QByteArray base64;
    QByteArrayView checksum;
    bool padded = false;
    for (;;) {
        if (pos >= text.size())
            return false;
        const QByteArrayView line = nextLine(text, pos);
        if (line == "-----END PGP SIGNATURE-----")
            break;
        if (!checksum.isEmpty() || line.isEmpty())
            return false;
        if (line.size() == 5 && line.front() == '=' && isBase64(line.sliced(1))) {
            checksum = line;
            continue;
        }
        if (padded)
            return false;
        QByteArrayView data = line;
        while (data.endsWith('='))
            data.chop(1);
        padded = data.size() != line.size();
        if (line.size() - data.size() > 2 || !isBase64(data))
            return false;
        base64 += line;
    }
    while (pos < text.size()) {
        if (!nextLine(text, pos).isEmpty())
            return false;
    }
    if (base64.isEmpty() || base64.size() % 4)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;

    // Signature packets only, old or new format, each with its length.
    const QByteArray &packets = decoded.decoded;
    const auto byteAt = [&](qsizetype i) { return i < packets.size() ? quint8(packets.at(i)) : 0u; };
    qsizetype at = 0;
    while (at < packets.size()) {
        const unsigned tagByte = byteAt(at++);
        if (!(tagByte & 0x80))
            return false;
        unsigned tag = 0;
        qint64 length = 0;
        if (tagByte & 0x40) {
            tag = tagByte & 0x3f;
            const unsigned first = byteAt(at++);
            if (first < 192) {
                length = first;
            } else if (first < 224) {
                length = ((first - 192) << 8) + byteAt(at++) + 192;
            } else if (first == 255) {
                for (int i = 0; i < 4; ++i)
                    length = (length << 8) | byteAt(at++);
            } else {
                return false; // partial lengths: not for a signature
            }
        } else {
            tag = (tagByte >> 2) & 0x0f;
            const unsigned lengthType = tagByte & 0x03;
            if (lengthType == 3)
                return false;
            for (int i = 0; i < (1 << lengthType); ++i)
                length = (length << 8) | byteAt(at++);
        }
        if (tag != 2 || at > packets.size() || length < 4 || length > packets.size() - at)
            return false;
        // Version, class (0x01: canonical text), public-key algorithm, hash algorithm.
        if (byteAt(at) != 4 || byteAt(at + 1) != 0x01 || !parts.hashes.contains(int(byteAt(at + 3))))
            return false;
        at += qsizetype(length);
    }

    armor = "-----BEGIN PGP SIGNATURE-----\n\n";
    for (qsizetype i = 0; i < base64.size(); i += 64) {
        armor += QByteArrayView(base64).sliced(i, qMin<qsizetype>(64, base64.size() - i));
        armor += '\n';
    }
    // Never without a checksum, which the engine needs to find the end of the data.
    armor += checksum.isEmpty() ? armorChecksumLine(decoded.decoded) : checksum.toByteArray();
    armor += '\n';
    armor += "-----END PGP SIGNATURE-----\n";
    return true;
}

// The text as its signature covers it, lines joined by CR LF and the last without a line end,
// made as the engine reads it rather than copied first.
struct CanonicalText
{
    const QList<QByteArrayView> *lines = nullptr;
    qsizetype line = 0;
    // Into the current line; past its end: how much of its line end was given.
    qsizetype offset = 0;

    static ssize_t read(void *handle, void *buffer, size_t size)
    {
        auto *text = static_cast<CanonicalText *>(handle);
        const QList<QByteArrayView> &lines = *text->lines;
        char *out = static_cast<char *>(buffer);
        size_t done = 0;
        while (done < size && text->line < lines.size()) {
            const QByteArrayView current = lines.at(text->line);
            if (text->offset < current.size()) {
                const size_t n = qMin(size - done, size_t(current.size() - text->offset));
                std::memcpy(out + done, current.data() + text->offset, n);
                done += n;
                text->offset += qsizetype(n);
            } else if (text->line + 1 == lines.size()) {
                ++text->line;
            } else if (text->offset == current.size()) {
                out[done++] = '\r';
                ++text->offset;
            } else {
                out[done++] = '\n';
                ++text->line;
                text->offset = 0;
            }
        }
        return ssize_t(done);
    }
};

// Equal but for trailing blanks and line ends, which the signature does not cover either.
bool sameLines(QByteArrayView text, const QList<QByteArrayView> &lines)
{
    qsizetype pos = 0;
    for (const QByteArrayView line : lines) {
        if (pos >= text.size() || nextLine(text, pos) != line)
            return false;
    }
    return pos >= text.size();
}

} // namespace

QByteArray withArmorChecksum(const QByteArray &input)
{
    const qsizetype end = input.lastIndexOf("\n-----END PGP ");
    if (end < 0)
        return input;
    // Padding or a checksum on the last line of data: as nearly every armor has, found at once.
    const QByteArrayView data = QByteArrayView(input).first(end).trimmed();
    const qsizetype lastLine = data.lastIndexOf('\n') + 1;
    if (data.endsWith('=') || data.sliced(lastLine).startsWith('='))
        return input;
    const qsizetype begin = input.lastIndexOf("-----BEGIN PGP ", end);
    if (begin < 0 || (begin > 0 && input.at(begin - 1) != '\n'))
        return input;
    return input.left(begin) + withArmorChecksums(input.mid(begin));
}

namespace {

// The signature of a clear-signed text checked as a detached one over the text it shows: the
// engine hashes that text and hands back nothing.
gpgme_error_t verifyDetached(OperationContext &ctx, const QByteArray &armor, const QList<QByteArrayView> &lines)
{
    GpgmeData signature;
    GpgmeData signedText;
    CanonicalText text;
    text.lines = &lines;
    static gpgme_data_cbs callbacks = {&CanonicalText::read, nullptr, nullptr, nullptr};
    gpgme_error_t err = 0;
    if ((err = newInputData(signature, armor)) || (err = gpgme_data_new_from_cbs(out(signedText), &callbacks, &text)))
        return err;
    useInputBuffers(signedText);
    return ctx.finish(runWithLargePipes(
        ctx, [&] { return gpgme_op_verify_start(ctx.get(), signature.get(), signedText.get(), nullptr); }));
}

} // namespace

VerifyResult verify(const RunOptions &options, const QByteArray &input)
{
    VerifyResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    StatusSeen spoke(ctx, nullptr);
    qsizetype first = 0;
    while (first < input.size() && std::isspace(static_cast<unsigned char>(input.at(first))))
        ++first;
    const bool clearSigned = QByteArrayView(input).sliced(first).startsWith("-----BEGIN PGP SIGNED MESSAGE-----");
    ClearSigned parts;
    if (clearSigned && !splitClearSigned(QByteArrayView(input).sliced(first), parts)) {
        result.notCovered = true;
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_BAD_DATA);
        result.detail = notCoveredText();
        return result;
    }
    QByteArray detached;
    if (clearSigned && detachedForm(parts, detached)) {
        if ((result.error = unlessSilent(spoke, verifyDetached(ctx, detached, parts.lines))))
            return result;
        collectSignatures(ctx, result.signatures);
        if (result.signatures.isEmpty())
            result.error = unlessSilent(spoke, gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA));
        return result;
    }

    const QByteArray armored = withArmorChecksum(input);
    GpgmeData signature;
    GpgmeData content;
    LimitedSink sink;
    sink.limit = options.outputLimit;
    if ((result.error = newInputData(signature, armored)) || (result.error = newOutputData(content, sink)))
        return result;
    useLargeBuffers(content);
    // Whether the engine met literal data: a signature alone has none.
    StatusSeen literal(ctx, "PLAINTEXT");
    // For a clear-signed text the engine hands back what it checked: that must be the text shown.
    result.error = unlessSilent(spoke, ctx.finish(runWithLargePipes(ctx, [&] {
        return gpgme_op_verify_start(ctx.get(), signature.get(), nullptr, content.get());
    })));
    markTooLarge(result, sink);
    if (result.error)
        return result;
    collectSignatures(ctx, result.signatures);
    // An encrypted message is no signed one: the engine finds nothing to check in it.
    if (result.signatures.isEmpty()) {
        result.error = unlessSilent(spoke, gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA));
        return result;
    }
    // A detached signature given as a message is checked by the engine over nothing, and an
    // empty text's signature would then be good under any text.
    if (!clearSigned && !literal.seen) {
        result.signatures.clear();
        result.withoutSignedText = true;
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
        result.detail = QCoreApplication::translate(
            "velmora", "This is a signature without the text it signs; use Verify File... for a signature file.");
        return result;
    }
    if (clearSigned) {
        if (!sameLines(sink.bytes, parts.lines)) {
            result.signatures.clear();
            result.notCovered = true;
            result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_BAD_DATA);
            result.detail = notCoveredText();
        }
        return result;
    }
    result.content = std::move(sink.bytes);
    return result;
}

namespace {

SignResult signWith(const RunOptions &options, const QString &signerFingerprint, const QByteArray &input,
                    bool knownSignerFirst)
{
    SignResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    bool known = false;
    if (knownSignerFirst ? !addKnownSigner(ctx, signerFingerprint, result, &known)
                         : !addSigner(ctx, signerFingerprint, result))
        return result;
    GpgmeData plain;
    GpgmeData signedText;
    LimitedSink sink;
    sink.limit = armoredOutputLimit(options, input.size());
    if ((result.error = newInputData(plain, input)) || (result.error = newOutputData(signedText, sink)))
        return result;
    useLargeBuffers(signedText);
    bool again = false;
    result.error = ctx.runAskingAgain([&]() -> gpgme_error_t {
        if (again && gpgme_data_seek(plain.get(), 0, SEEK_SET) != 0)
            return gpgme_error_from_errno(errno);
        again = true;
        sink.bytes.clear();
        sink.exceeded = false;
        return runWithLargePipes(
            ctx, [&] { return gpgme_op_sign_start(ctx.get(), plain.get(), signedText.get(), GPGME_SIG_MODE_CLEAR); });
    });
    if (const gpgme_sign_result_t r = gpgme_op_sign_result(ctx.get())) {
        // The key known from before may have lost its secret part since: looked up anew, it is
        // refused as it always was.
        if (known && r->invalid_signers && !result.cancelled()) {
            forgetSigner(options.engine, signerFingerprint);
            return signWith(options, signerFingerprint, input, false);
        }
        if (!result.error && (r->invalid_signers || !r->signatures))
            result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_UNUSABLE_SECKEY);
    }
    checkOutput(result, sink, "The engine produced no signed text.");
    if (result.error)
        return result;
    result.output = std::move(sink.bytes);
    return result;
}

} // namespace

SignResult sign(const RunOptions &options, const QString &signerFingerprint, const QByteArray &input)
{
    return signWith(options, signerFingerprint, input, true);
}

EncryptResult encryptSymmetric(const RunOptions &options, const Input &input)
{
    EncryptResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    GpgmeData plain;
    GpgmeData cipher;
    LimitedSink sink;
    sink.limit = armoredOutputLimit(options, input.sizeBound());
    InputReader reader;
    if ((result.error = newInputData(plain, input, reader)) || (result.error = newOutputData(cipher, sink)))
        return result;
    useLargeBuffers(cipher);
    armorOutput(ctx, sink);
    // No recipients: the password alone protects the message, and gpg.conf adds no keys to it.
    const gpgme_encrypt_flags_t flags =
        gpgme_encrypt_flags_t(GPGME_ENCRYPT_SYMMETRIC | GPGME_ENCRYPT_ALWAYS_TRUST | GPGME_ENCRYPT_NO_ENCRYPT_TO);
    StatusSeen ended(ctx, "END_ENCRYPTION");
    result.error = ctx.finish(runWithLargePipes(
        ctx, [&] { return gpgme_op_encrypt_start(ctx.get(), nullptr, flags, plain.get(), cipher.get()); }));
    finishArmor(sink);
    // Half a message with no closing line (what wrote nothing is told apart below).
    if (!result.error && !ended.seen && !sink.bytes.isEmpty()) {
        result.error = engineEndedError();
        result.detail = QCoreApplication::translate("velmora", "The engine ended before the encryption was done.");
    }
    checkOutput(result, sink, "The engine produced no encrypted message.");
    if (result.error)
        return result;
    result.output = std::move(sink.bytes);
    return result;
}

} // namespace velmora
