#include "cryptcore_p.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

// Whether the engine met literal data: a signature alone has none.
struct LiteralWatch
{
    bool seen = false;

    static gpgme_error_t onStatus(void *hook, const char *keyword, const char *)
    {
        if (keyword && !std::strcmp(keyword, "PLAINTEXT"))
            static_cast<LiteralWatch *>(hook)->seen = true;
        return 0;
    }
};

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

QList<QByteArrayView> linesOf(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        lines.append(text.sliced(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A hash header: "Hash: SHA256" or "Hash: SHA256, SHA512", names of hash algorithms only.
bool isHashHeader(QByteArrayView line)
{
    if (!line.startsWith("Hash: "))
        return false;
    static const QList<QByteArray> known{"MD5",    "SHA1",   "RIPEMD160", "SHA224",  "SHA256",
                                         "SHA384", "SHA512", "SHA3-256",  "SHA3-512"};
    const QList<QByteArray> names = line.sliced(6).toByteArray().split(',');
    for (const QByteArray &name : names) {
        if (!known.contains(name.trimmed()))
            return false;
    }
    return true;
}

// The text a clear-signed block shows between its headers and its signature, dash-escaping
// undone; false when anything else stands there that a reader would take as part of the text:
// a header other than the hash, an unescaped line with a dash (a nested armor line), or no
// signature at all.
bool signedBody(QByteArrayView block, QByteArray &body)
{
    const QList<QByteArrayView> lines = linesOf(block);
    body.reserve(block.size());
    qsizetype i = 1;
    for (; i < lines.size(); ++i) {
        const QByteArrayView line = withoutTrailingBlanks(lines.at(i));
        if (line.isEmpty())
            break;
        if (!isHashHeader(line))
            return false;
    }
    for (++i; i < lines.size(); ++i) {
        const QByteArrayView line = withoutTrailingBlanks(lines.at(i));
        if (line == "-----BEGIN PGP SIGNATURE-----")
            return true;
        if (line.startsWith('-')) {
            if (!line.startsWith("- "))
                return false;
            body += line.sliced(2);
        } else {
            body += line;
        }
        body += '\n';
    }
    return false;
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

// Equal but for trailing blanks and line ends, which the signature does not cover either.
bool sameLines(QByteArrayView a, QByteArrayView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (nextLine(a, i) != nextLine(b, j))
            return false;
    }
    return i >= a.size() && j >= b.size();
}

} // namespace

VerifyResult verify(const RunOptions &options, const QByteArray &input)
{
    VerifyResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    GpgmeData signature;
    GpgmeData content;
    LimitedSink sink;
    sink.limit = options.outputLimit;
    if ((result.error = newInputData(signature, input)) || (result.error = newOutputData(content, sink)))
        return result;
    useLargeBuffers(content);
    qsizetype first = 0;
    while (first < input.size() && std::isspace(static_cast<unsigned char>(input.at(first))))
        ++first;
    const bool clearSigned = QByteArrayView(input).sliced(first).startsWith("-----BEGIN PGP SIGNED MESSAGE-----");
    QByteArray shownText;
    if (clearSigned && !signedBody(QByteArrayView(input).sliced(first), shownText)) {
        result.notCovered = true;
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_BAD_DATA);
        result.detail = notCoveredText();
        return result;
    }
    LiteralWatch literal;
    gpgme_set_ctx_flag(ctx.get(), "full-status", "1");
    gpgme_set_status_cb(ctx.get(), &LiteralWatch::onStatus, &literal);
    // Also for a clear-signed text the engine hands back what it checked: that must be the text shown.
    result.error = ctx.finish(runWithLargePipes(
        ctx, [&] { return gpgme_op_verify_start(ctx.get(), signature.get(), nullptr, content.get()); }));
    markTooLarge(result, sink);
    if (result.error)
        return result;
    collectSignatures(ctx, result.signatures);
    // An encrypted message is no signed one: the engine finds nothing to check in it.
    if (result.signatures.isEmpty()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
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
        if (!sameLines(sink.bytes, shownText)) {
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

SignResult sign(const RunOptions &options, const QString &signerFingerprint, const QByteArray &input)
{
    SignResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    if (!addSigner(ctx, signerFingerprint, result))
        return result;
    GpgmeData plain;
    GpgmeData signedText;
    LimitedSink sink;
    sink.limit = armoredOutputLimit(options, input);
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
        if (!result.error && (r->invalid_signers || !r->signatures))
            result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_UNUSABLE_SECKEY);
    }
    checkOutput(result, sink, "The engine produced no signed text.");
    if (result.error)
        return result;
    result.output = std::move(sink.bytes);
    return result;
}

EncryptResult encryptSymmetric(const RunOptions &options, const QByteArray &input)
{
    EncryptResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    GpgmeData plain;
    GpgmeData cipher;
    LimitedSink sink;
    sink.limit = armoredOutputLimit(options, input);
    if ((result.error = newInputData(plain, input)) || (result.error = newOutputData(cipher, sink)))
        return result;
    useLargeBuffers(cipher);
    // No recipients: the password alone protects the message, and gpg.conf adds no keys to it.
    const gpgme_encrypt_flags_t flags =
        gpgme_encrypt_flags_t(GPGME_ENCRYPT_SYMMETRIC | GPGME_ENCRYPT_ALWAYS_TRUST | GPGME_ENCRYPT_NO_ENCRYPT_TO);
    StatusSeen ended(ctx, "END_ENCRYPTION");
    result.error = ctx.finish(runWithLargePipes(
        ctx, [&] { return gpgme_op_encrypt_start(ctx.get(), nullptr, flags, plain.get(), cipher.get()); }));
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
