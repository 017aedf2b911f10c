/*
 * Runs the message operations on gpgme: encryption, with or without a signature, and decryption
 * with signature checking. Both directions build an OperationContext, let the engine write into a
 * LimitedSink, and start the engine from a lambda given to runAskingAgain. That lambda may run
 * more than once, so it first puts input, sink and status flags back to their starting state.
 * Results held by the context have to be copied out before a key lookup on the same context, which
 * fixes the order of the steps after a run. The sink's bytes move into the result only once the
 * error is clear.
 */
#include "cryptcore_p.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora {

namespace {

QString sizeText(qint64 bytes)
{
    // A unit is used only when it divides the size exactly, so the text never rounds: 1073741824
    // gives 1 GiB, 1536 MiB stays 1536 MiB, and 1572864 (one and a half MiB) is shown in bytes.
    constexpr qint64 mib = qint64(1) << 20;
    constexpr qint64 gib = qint64(1) << 30;
    if (bytes >= gib && bytes % gib == 0)
        return QCoreApplication::translate("velmora", "%1 GiB").arg(bytes / gib);
    if (bytes >= mib && bytes % mib == 0)
        return QCoreApplication::translate("velmora", "%1 MiB").arg(bytes / mib);
    return QCoreApplication::translate("velmora", "%1 bytes").arg(bytes);
}

QDateTime fromTimestamp(unsigned long seconds)
{
    // A timestamp of 0 means none is set, so it becomes an invalid QDateTime rather than a date in
    // 1970.
    return seconds ? QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC) : QDateTime();
}

} // namespace

gpgme_user_id_t vouchedUserId(gpgme_key_t key)
{
    // The first match in the key's own order wins, and full or ultimate validity both pass. The
    // returned pointer belongs to the key, so the caller must keep the key alive while using it. A
    // null key gives null.
    for (gpgme_user_id_t uid = key ? key->uids : nullptr; uid; uid = uid->next) {
        if (!uid->revoked && !uid->invalid && uid->validity >= GPGME_VALIDITY_FULL)
            return uid;
    }
    return nullptr;
}

gpgme_user_id_t shownUserId(gpgme_key_t key)
{
    if (const gpgme_user_id_t vouched = vouchedUserId(key))
        return vouched;
    // Without a vouched user id, the first one neither revoked nor invalid is taken, whatever its
    // validity. A caller who needs to know which case applied has to compare with vouchedUserId.
    for (gpgme_user_id_t uid = key ? key->uids : nullptr; uid; uid = uid->next) {
        if (!uid->revoked && !uid->invalid)
            return uid;
    }
    // The engine marks every user id of a revoked key revoked: it is named as it was.
    return key && key->revoked ? key->uids : nullptr;
}

// "0xID (Name <mail>)", or "0xID" alone for a key the keyring lacks.
QStringList namedKeys(OperationContext &ctx, const QStringList &ids)
{
    // One entry comes out for each id, in the same order, so an unknown key still shows up by its
    // id.
    QStringList named;
    for (const QString &id : ids) {
        QString part = QStringLiteral("0x") + id;
        const GpgmeKey key = findKey(ctx, id);
        if (const gpgme_user_id_t uid = shownUserId(key.get()))
            part += QStringLiteral(" (") + displaySafe(fromEngine(uid->name)) + QLatin1String(" <") +
                    displaySafe(fromEngine(uid->email)) + QLatin1String(">)");
        named.append(part);
    }
    return named;
}

void collectSignatures(OperationContext &ctx, QList<SignatureInfo> &signatures)
{
    const gpgme_verify_result_t verified = gpgme_op_verify_result(ctx.get());
    if (!verified)
        return;
    // The first pass only copies, because findKey in the second pass uses the same context.
    for (gpgme_signature_t sig = verified->signatures; sig; sig = sig->next) {
        SignatureInfo info;
        info.status = sig->status;
        info.summary = unsigned(sig->summary);
        info.fingerprint = fromEngine(sig->fpr);
        info.validity = sig->validity;
        info.created = fromTimestamp(sig->timestamp);
        info.expires = fromTimestamp(sig->exp_timestamp);
        signatures.append(info);
    }
    // The keyring listing below ends the verification result's life.
    for (SignatureInfo &info : signatures) {
        if (info.fingerprint.isEmpty())
            continue;
        const GpgmeKey key = findKey(ctx, info.fingerprint);
        // Anyone can add a user id to a key: only one vouched for names the signer as such.
        if (const gpgme_user_id_t uid = shownUserId(key.get())) {
            info.name = fromEngine(uid->name);
            info.email = fromEngine(uid->email);
            // Comparing pointers is enough here, as both functions walk the user id list of the
            // same key.
            info.nameVouched = uid == vouchedUserId(key.get());
        }
        // A bad signature names only its key id; the fingerprint is what a user can compare.
        if (key && key->fpr)
            info.fingerprint = fromEngine(key->fpr);
    }
}

namespace {

// Encrypts for keyIds; signs as well when signer names a secret key, the one a listing or an
// earlier run found first where knownSignerFirst.
EncryptResult encryptFor(const RunOptions &options, const QStringList &keyIds, const QString &signer,
                         const Input &input, bool knownSignerFirst)
{
    EncryptResult result;
    // No recipients would make the engine encrypt with a password instead.
    if (keyIds.isEmpty()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_PUBKEY);
        result.detail = QStringLiteral("No Key Selected");
        return result;
    }
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    // The engine call takes the raw pointers in recipients, which must already end in a null
    // pointer, while keys holds the handles for checkRecipients after the run.
    std::vector<GpgmeKey> keys;
    std::vector<gpgme_key_t> recipients;
    std::unique_ptr<RecipientIds> byIds;
    if (RecipientIds::usable(keyIds))
        byIds = std::make_unique<RecipientIds>(options, keyIds);
    else if (!recipientKeys(ctx, keyIds, result, keys, recipients))
        return result;

    // Only addKnownSigner can set this. With knownSignerFirst false it stays false, so the retry
    // further down happens once at most.
    bool knownSigner = false;
    if (!signer.isEmpty() &&
        !(knownSignerFirst ? addKnownSigner(ctx, signer, result, &knownSigner) : addSigner(ctx, signer, result)))
        return result;

    GpgmeData plain;
    GpgmeData cipher;
    LimitedSink sink;
    sink.limit = armoredOutputLimit(options, input.sizeBound());
    sink.written = &options.outputWritten;
    InputReader reader;
    if ((result.error = newInputData(plain, input, reader)) || (result.error = newOutputData(cipher, sink)))
        return result;
    // The keyring's gpg.conf must not add recipients the user did not tick.
    const gpgme_encrypt_flags_t flags = gpgme_encrypt_flags_t(GPGME_ENCRYPT_ALWAYS_TRUST | GPGME_ENCRYPT_NO_ENCRYPT_TO);
    useLargeBuffers(cipher);
    armorOutput(ctx, sink);
    StatusSeen ended(ctx, "END_ENCRYPTION");
    bool again = false;
    // A repeated run must read the plain text from the start and begin with an empty sink, or
    // output of the abandoned run would precede the new message. The first run skips the seek.
    result.error = ctx.runAskingAgain([&]() -> gpgme_error_t {
        if (again && gpgme_data_seek(plain.get(), 0, SEEK_SET) != 0)
            return gpgme_error_from_errno(errno);
        again = true;
        ended.seen = false;
        sink.restart();
        return runWithLargePipes(ctx, [&] {
            if (byIds) {
                // With a null key array, gpgme takes the recipients from the text list instead.
                const gpgme_error_t err = signer.isEmpty()
                                              ? gpgme_op_encrypt_ext_start(ctx.get(), nullptr, byIds->lines(), flags,
                                                                           plain.get(), cipher.get())
                                              : gpgme_op_encrypt_sign_ext_start(ctx.get(), nullptr, byIds->lines(),
                                                                                flags, plain.get(), cipher.get());
                byIds->engineStarted();
                return err;
            }
            return signer.isEmpty()
                       ? gpgme_op_encrypt_start(ctx.get(), recipients.data(), flags, plain.get(), cipher.get())
                       : gpgme_op_encrypt_sign_start(ctx.get(), recipients.data(), flags, plain.get(), cipher.get());
        });
    });
    // This has to come before settle and the checks, which look at the sink's bytes.
    finishArmor(sink);
    // The signing key known from before may have lost its secret part since: looked up anew, it is
    // refused as it always was.
    if (knownSigner && !result.cancelled()) {
        const gpgme_sign_result_t signing = gpgme_op_sign_result(ctx.get());
        // The whole operation is repeated in a fresh context, and this run's result and output are
        // dropped. A cancelled run is not repeated.
        if (signing && signing->invalid_signers) {
            forgetSigner(options.engine, signer);
            return encryptFor(options, keyIds, signer, input, false);
        }
    }
    if (byIds && !byIds->settle(ctx, result, [&] { return sink.bytes; }))
        return result;
    checkEncryptionRun(ctx, result, ended.seen, !sink.bytes.isEmpty(),
                       byIds ? byIds->fingerprints() : QHash<QString, QString>());
    checkOutput(result, sink, "The engine produced no encrypted message.");
    if (result.error)
        return result;
    // The checks below get result.output, since the sink no longer holds the message after the
    // move.
    result.output = std::move(sink.bytes);
    if (byIds)
        byIds->check(result, result.output);
    else
        checkRecipients(result, keys);
    return result;
}

} // namespace

EncryptResult encrypt(const RunOptions &options, const QStringList &keyIds, const Input &input)
{
    return encryptFor(options, keyIds, QString(), input, true);
}

EncryptResult encryptAndSign(const RunOptions &options, const QStringList &keyIds, const QString &signerFingerprint,
                             const Input &input)
{
    // encryptFor takes an empty signer as a wish for no signature, so without this refusal the
    // caller would get an unsigned message and no error.
    if (signerFingerprint.isEmpty()) {
        EncryptResult result;
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_SECKEY);
        return result;
    }
    return encryptFor(options, keyIds, signerFingerprint, input, true);
}

DecryptResult decrypt(const RunOptions &options, const QByteArray &input)
{
    DecryptResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    IntegrityWatch integrity;
    // Every status line, so that integrity failures are seen whatever gpg.conf says.
    ctx.setStatusHandler([&integrity](const char *keyword, const char *args) {
        return IntegrityWatch::onStatus(&integrity, keyword, args);
    });

    const QByteArray armored = withArmorChecksum(input);
    GpgmeData cipher;
    if ((result.error = newInputData(cipher, armored)))
        return result;
    LimitedSink sink;
    sink.limit = options.outputLimit;
    sink.written = &options.outputWritten;
    GpgmeData plain;
    bool again = false;
    result.error = ctx.runAskingAgain([&]() -> gpgme_error_t {
        // The next run reads the message from its start.
        if (again && gpgme_data_seek(cipher.get(), 0, SEEK_SET) != 0)
            return gpgme_error_from_errno(errno);
        const bool rerun = again;
        again = true;
        sink.bytes.clear();
        // Reporting empty bytes tells the listener that the output seen so far no longer counts.
        if (rerun && options.outputWritten)
            options.outputWritten(sink.bytes);
        sink.exceeded = false;
        // Findings from an abandoned run must not decide the outcome of this one.
        integrity = IntegrityWatch();
        plain.reset();
        if (const gpgme_error_t err = newOutputData(plain, sink))
            return err;
        useLargeBuffers(plain);
        return runWithLargePipes(ctx, [&] {
            // The verify flag makes the same run check signatures, which collectSignatures reads
            // at the end.
            return gpgme_op_decrypt_ext_start(ctx.get(), GPGME_DECRYPT_VERIFY, cipher.get(), plain.get());
        });
    });

    // Set before the early returns, so a failed decryption also tells whether a password was asked
    // for.
    result.symmetric = ctx.passphrase().symmetricAsked;
    if (markTooLarge(result, sink)) {
        result.detail = QCoreApplication::translate("velmora", "The decrypted text is larger than %1; velmora stopped.")
                            .arg(sizeText(sink.limit));
        return result;
    }
    // The recipient ids are copied here because namedKeys looks up keys on the same context.
    if (const gpgme_decrypt_result_t r = gpgme_op_decrypt_result(ctx.get())) {
        if (r->unsupported_algorithm)
            result.unsupportedAlgorithm = fromEngine(r->unsupported_algorithm);
        for (gpgme_recipient_t rcp = r->recipients; rcp; rcp = rcp->next)
            result.recipientKeyIds.append(fromEngine(rcp->keyid));
        if (r->legacy_cipher_nomdc)
            integrity.bad = true;
    }
    // Named here, on the operation's thread, rather than by another engine run on the GUI thread.
    if (gpgme_err_code(result.error) == GPG_ERR_NO_SECKEY)
        result.recipientsNamed = namedKeys(ctx, result.recipientKeyIds);
    // Only a run that otherwise succeeded is turned into an integrity failure; an earlier error
    // keeps its own code.
    if (!result.error && integrity.failed()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_BAD_DATA);
        result.integrityFailure = true;
        result.detail = QStringLiteral("The message's integrity protection is missing or broken; "
                                       "it may have been altered.");
    }
    // On failure the caller gets no plain text in result.output and no signatures.
    if (result.error)
        return result;
    collectSignatures(ctx, result.signatures);
    result.output = std::move(sink.bytes);
    return result;
}

} // namespace velmora
