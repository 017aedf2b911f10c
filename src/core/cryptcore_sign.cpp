#include "cryptcore_p.h"

#include <QByteArrayView>

#include <cctype>
#include <cerrno>

namespace velmora {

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
    // A clear-signed text is its own content: the engine need not copy it back.
    qsizetype first = 0;
    while (first < input.size() && std::isspace(static_cast<unsigned char>(input.at(first))))
        ++first;
    const bool clearSigned = QByteArrayView(input).sliced(first).startsWith("-----BEGIN PGP SIGNED MESSAGE-----");
    result.error = ctx.finish(runWithLargePipes(ctx, [&] {
        return gpgme_op_verify_start(ctx.get(), signature.get(), nullptr, clearSigned ? nullptr : content.get());
    }));
    markTooLarge(result, sink);
    if (result.error)
        return result;
    collectSignatures(ctx.get(), result.signatures);
    // An encrypted message is no signed one: the engine finds nothing to check in it.
    if (result.signatures.isEmpty()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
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
    result.error = ctx.finish(runWithLargePipes(
        ctx, [&] { return gpgme_op_encrypt_start(ctx.get(), nullptr, flags, plain.get(), cipher.get()); }));
    checkOutput(result, sink, "The engine produced no encrypted message.");
    if (result.error)
        return result;
    result.output = std::move(sink.bytes);
    return result;
}

} // namespace velmora
