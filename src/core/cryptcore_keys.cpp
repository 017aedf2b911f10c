#include "cryptcore_p.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>

namespace velmora {

namespace {

QString userIdFor(const GenerateKeyParams &params)
{
    const QString name = params.name.trimmed();
    const QString email = params.email.trimmed();
    if (email.isEmpty())
        return name;
    if (name.isEmpty())
        return QLatin1Char('<') + email + QLatin1Char('>');
    return name + QLatin1String(" <") + email + QLatin1Char('>');
}

QDateTime fromEngineTime(long seconds)
{
    return seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime();
}

ExportResult exportKey(const RunOptions &options, const QString &fingerprint, gpgme_export_mode_t mode)
{
    ExportResult result;
    const bool secret = (mode & GPGME_EXPORT_MODE_SECRET) != 0;
    std::optional<KeyPassphrase> keyPassphrase;
    RunOptions own = options;
    if (secret) {
        keyPassphrase.emplace(options);
        own.passphrase = &*keyPassphrase;
    }
    OperationContext ctx(own);
    if ((result.error = ctx.error()))
        return result;
    // A pattern that is not a whole fingerprint could match other keys as well.
    const GpgmeKey key = findKey(ctx, fingerprint, secret);
    if (!key || !key->fpr || !key->subkeys) {
        result.error = gpgme_error(GPG_ERR_NO_PUBKEY);
        if (secret)
            result.error = gpgme_error(GPG_ERR_NO_SECKEY);
        return result;
    }
    if (keyPassphrase)
        keyPassphrase->setKey(key.get());
    LimitedSink sink;
    sink.limit = options.outputLimit;
    sink.secret = secret;
    if (secret)
        sink.bytes.reserve(64 * 1024); // a secret key is a few KiB: it is not copied while it grows
    GpgmeData data;
    if ((result.error = newOutputData(data, sink)))
        return result;
    // Each secret subkey asks for its passphrase; one rejected would leave the rest to export alone.
    ctx.stopOnRejection();
    result.error = ctx.runAskingAgain([&] {
        sink.bytes.fill('\0');
        sink.bytes.clear();
        sink.exceeded = false;
        return runWithLargePipes(ctx, [&] { return gpgme_op_export_start(ctx.get(), key->fpr, mode, data.get()); });
    });
    result.outputTooLarge = sink.exceeded;
    if (!result.error && sink.bytes.isEmpty())
        result.error = gpgme_error(GPG_ERR_NO_DATA);
    if (!result.error)
        result.data.swap(sink.bytes);
    sink.bytes.fill('\0');
    data.reset();
    if (secret)
        wipeStackBelow();
    return result;
}

} // namespace

// A context for clearing up after a generation: the run's cancellation would end it too.
static RunOptions cleanupOptions(const RunOptions &options)
{
    RunOptions cleanup = options;
    cleanup.cancel = nullptr;
    cleanup.passphrase = nullptr;
    cleanup.progress = nullptr;
    return cleanup;
}

static QString cancelledKeyLeft(const QString &fingerprint)
{
    return QStringLiteral("The cancelled key %1 is still in the keyring.").arg(groupedFingerprint(fingerprint));
}

// Deletes a key made just now, with its secret part; true when the keyring no longer has it.
static bool deleteNewKey(OperationContext &deleter, const QString &fingerprint)
{
    const GpgmeKey halfKey = findKey(deleter, fingerprint, true);
    const gpgme_error_t err = !halfKey ? 0 : deleter.finish(runWithLargePipes(deleter, [&] {
        return gpgme_op_delete_ext_start(deleter.get(), halfKey.get(), GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE);
    }));
    return !err && !findKey(deleter, fingerprint);
}

// A key that is not what was asked for (no encryption subkey, or a cancelled generation) was
// made just now and nothing refers to it yet: it goes again. Clears result's fingerprint when
// it went, and says so plainly when it could not.
static void removeHalfKey(const RunOptions &options, GenerateKeyResult &result)
{
    // The context keeps a reference to its options.
    const RunOptions cleanup = cleanupOptions(options);
    OperationContext deleter(cleanup);
    if (!deleter.error() && deleteNewKey(deleter, result.fingerprint)) {
        result.fingerprint.clear();
        return;
    }
    result.detail =
        gpgme_err_code(result.error) == GPG_ERR_CANCELED
            ? cancelledKeyLeft(result.fingerprint)
            : QStringLiteral("The key %1 was made without its encryption subkey and is still in the keyring.")
                  .arg(groupedFingerprint(result.fingerprint));
}

// A cancellation can end the engine after it stored the new key but before it named it. Such a
// key has only the user id asked for and was made since the run began; it goes again.
static void removeUnnamedKey(const RunOptions &options, const QByteArray &uid, qint64 startedAt,
                             GenerateKeyResult &result)
{
    // The context keeps a reference to its options.
    const RunOptions cleanup = cleanupOptions(options);
    OperationContext deleter(cleanup);
    if (deleter.error())
        return;
    const QByteArray pattern = '=' + uid;
    QStringList made;
    runKeyListing(
        deleter, [&] { return gpgme_op_keylist_start(deleter.get(), pattern.constData(), 1); },
        [&](GpgmeKey key) {
            const gpgme_user_id_t only = key->uids;
            if (key->fpr && key->subkeys && key->subkeys->timestamp >= startedAt && only && !only->next && only->uid &&
                uid == only->uid)
                made.append(fromEngine(key->fpr));
        });
    for (const QString &fingerprint : std::as_const(made)) {
        if (!deleteNewKey(deleter, fingerprint))
            result.detail = cancelledKeyLeft(fingerprint);
    }
}

GenerateKeyResult generateKey(const RunOptions &options, const GenerateKeyParams &params)
{
    GenerateKeyResult result;
    // The engine asks for the new key's passphrase, and for the primary key's when a subkey is added.
    FixedPassphrase answer(params.passphrase);
    RunOptions own = options;
    own.passphrase = &answer;
    // The keys the engine looked up in the keyring during the run.
    QSet<QByteArray> considered;
    OperationContext ctx(own);
    if ((result.error = ctx.error()))
        return result;
    ctx.setStatusHandler([&considered](const char *keyword, const char *args) -> gpgme_error_t {
        if (keyword && args && !std::strcmp(keyword, "KEY_CONSIDERED")) {
            const char *end = std::strchr(args, ' ');
            considered.insert(end ? QByteArray(args, int(end - args)) : QByteArray(args));
        }
        return 0;
    });

    const QString userId = userIdFor(params);
    if (userId.isEmpty() || !fitForUserId(userId)) {
        result.error = gpgme_error(GPG_ERR_INV_USER_ID);
        return result;
    }
    // Another key with the same user id is the user's choice, not a fault.
    unsigned flags = GPGME_CREATE_FORCE;
    if (params.passphrase.isEmpty())
        flags |= GPGME_CREATE_NOPASSWD;
    unsigned long expires = 0;
    if (params.expires.isValid()) {
        const qint64 seconds = QDateTime::currentDateTimeUtc().secsTo(params.expires);
        if (seconds <= 0) {
            result.error = gpgme_error(GPG_ERR_INV_TIME);
            return result;
        }
        expires = static_cast<unsigned long>(seconds);
    } else {
        flags |= GPGME_CREATE_NOEXPIRE;
    }
    // The engine's default algorithms come with an encryption subkey; any other is made as a
    // primary key for signing and certifying, and gets its encryption subkey below.
    const QByteArray algo =
        params.algorithm.isEmpty() ? QByteArrayLiteral("future-default") : params.algorithm.toUtf8();
    const bool withSubkey = algo == "default" || algo == "future-default";
    const unsigned primaryFlags = withSubkey ? flags : flags | GPGME_CREATE_SIGN | GPGME_CREATE_CERT;
    const QByteArray uid = userId.toUtf8();
    // The engine stamps keys in whole seconds.
    const qint64 startedAt = QDateTime::currentSecsSinceEpoch();
    result.error = ctx.finish(runWithLargePipes(ctx, [&] {
        return gpgme_op_createkey_start(ctx.get(), uid.constData(), algo.constData(), 0, expires, nullptr,
                                        primaryFlags);
    }));
    if (result.error) {
        // Cancelled after the engine had stored the key: it must not stay as a half of one.
        const gpgme_genkey_result_t made = gpgme_op_genkey_result(ctx.get());
        if (made && made->fpr) {
            result.fingerprint = fromEngine(made->fpr);
            removeHalfKey(options, result);
        } else if (gpgme_err_code(result.error) == GPG_ERR_CANCELED) {
            removeUnnamedKey(options, uid, startedAt, result);
        }
        return result;
    }
    const gpgme_genkey_result_t created = gpgme_op_genkey_result(ctx.get());
    if (!created || !created->fpr) {
        result.error = gpgme_error(GPG_ERR_GENERAL);
        return result;
    }
    // Before the listing below, which ends the result's life.
    const QString fingerprint = fromEngine(created->fpr);
    // A dry-run in gpg.conf reports a new key that was never stored. The engine looks a key it
    // stored up again before it names it, which it could not do with one it never stored; a key
    // that needs no further step is then done without a listing to prove it is there.
    if (withSubkey && !expires && considered.contains(QByteArray(created->fpr))) {
        result.fingerprint = fingerprint;
        return result;
    }
    const GpgmeKey key = findKey(ctx, fingerprint, true);
    if (!key && options.cancel && options.cancel->isCancelled()) {
        result.error = gpgme_error(GPG_ERR_CANCELED);
        result.fingerprint = fingerprint;
        removeHalfKey(options, result);
        return result;
    }
    if (!key) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_SECKEY));
        result.detail = QStringLiteral("The engine reported a new key, but the keyring does not hold it "
                                       "(is dry-run set in the keyring's gpg.conf?).");
        return result;
    }
    result.fingerprint = fingerprint;
    if (withSubkey) {
        // The engine gives its default encryption subkey no expiry, whatever the primary key's:
        // no part of the key may outlive it.
        if (!expires)
            return result;
        const qint64 left = QDateTime::currentDateTimeUtc().secsTo(params.expires);
        result.error = ctx.finish(runWithLargePipes(ctx, [&] {
            return gpgme_op_setexpire_start(ctx.get(), key.get(), static_cast<unsigned long>(qMax<qint64>(1, left)),
                                            "*", 0);
        }));
        if (gpgme_err_code(result.error) == GPG_ERR_CANCELED)
            removeHalfKey(options, result);
        else if (result.error)
            result.detail = QStringLiteral("the key %1 was made, but its encryption subkey's expiry could not be set")
                                .arg(result.fingerprint);
        return result;
    }

    const unsigned subkeyFlags = (flags & ~GPGME_CREATE_FORCE) | GPGME_CREATE_ENCR;
    result.error = ctx.finish(runWithLargePipes(ctx, [&] {
        return gpgme_op_createsubkey_start(ctx.get(), key.get(), algo.constData(), 0, expires, subkeyFlags);
    }));
    const GpgmeKey made = result.error ? GpgmeKey() : findKey(ctx, result.fingerprint);
    if (!result.error && (!made || !made->can_encrypt))
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_WRONG_KEY_USAGE);
    if (!result.error)
        return result;
    removeHalfKey(options, result);
    return result;
}

ExportResult exportPublicKey(const RunOptions &options, const QString &fingerprint)
{
    return exportKey(options, fingerprint, 0);
}

ExportResult exportSecretKey(const RunOptions &options, const QString &fingerprint)
{
    return exportKey(options, fingerprint, GPGME_EXPORT_MODE_SECRET);
}

KeyDetailsResult keyDetails(const RunOptions &options, const QString &fingerprintOrId)
{
    KeyDetailsResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    // With the signatures on its user ids: who certified them.
    const gpgme_keylist_mode_t mode = gpgme_get_keylist_mode(ctx.get());
    gpgme_set_keylist_mode(ctx.get(), mode | GPGME_KEYLIST_MODE_SIGS);
    const GpgmeKey key = findKey(ctx, fingerprintOrId);
    gpgme_set_keylist_mode(ctx.get(), mode);
    if (!key || !key->subkeys) {
        result.error = ctx.finish(gpgme_error(GPG_ERR_NO_PUBKEY));
        return result;
    }
    KeyDetails &d = result.details;
    d.fingerprint = fromEngine(key->fpr ? key->fpr : key->subkeys->fpr);
    d.keyId = fromEngine(key->subkeys->keyid);
    d.revoked = key->revoked;
    d.expired = key->expired;
    d.disabled = key->disabled;
    d.invalid = key->invalid;
    d.canEncrypt = key->can_encrypt;
    d.origin = gpgme_keyorg_t(key->origin);
    const QString ownId = fromEngine(key->subkeys->keyid);
    // Whether a certifying key is the user's own, asked once per key.
    QHash<QString, bool> own;
    for (gpgme_user_id_t u = key->uids; u; u = u->next) {
        d.userIds.append({fromEngine(u->uid),
                          fromEngine(u->name),
                          fromEngine(u->email),
                          u->validity,
                          u->revoked != 0,
                          u->invalid != 0,
                          {}});
        // A certification its maker took back is listed beside the revocation (class 0x30).
        QHash<QString, long> takenBack;
        for (gpgme_key_sig_t s = u->signatures; s; s = s->next) {
            if (s->sig_class == 0x30 && s->keyid)
                takenBack[fromEngine(s->keyid)] = qMax(takenBack.value(fromEngine(s->keyid)), s->timestamp);
        }
        for (gpgme_key_sig_t s = u->signatures; s; s = s->next) {
            const QString signer = fromEngine(s->keyid);
            // A signature class below 0x10 is no certification; the key's own ones are self-signatures.
            if (signer.isEmpty() || signer == ownId || s->sig_class < 0x10 || s->sig_class > 0x13)
                continue;
            Certification c;
            c.keyId = signer;
            c.userId = fromEngine(s->uid);
            c.revoked = s->revoked || (takenBack.contains(signer) && takenBack.value(signer) >= s->timestamp);
            c.expired = s->expired;
            c.exportable = s->exportable;
            auto known = own.find(signer);
            if (known == own.end())
                known = own.insert(signer, bool(findKey(ctx, signer, true)));
            c.byOwnKey = known.value();
            d.userIds.last().certifications.append(c);
        }
    }

    const GpgmeKey secret = findKey(ctx, d.fingerprint, true);
    d.hasSecretKey = bool(secret);
    for (gpgme_subkey_t s = key->subkeys; s; s = s->next) {
        SubkeyDetails sub;
        sub.keyId = fromEngine(s->keyid);
        sub.fingerprint = fromEngine(s->fpr);
        char *algo = gpgme_pubkey_algo_string(s);
        sub.algorithm = fromEngine(algo);
        gpgme_free(algo);
        sub.algorithmId = int(s->pubkey_algo);
        sub.length = s->length;
        sub.created = fromEngineTime(s->timestamp);
        sub.expires = fromEngineTime(s->expires);
        sub.canCertify = s->can_certify;
        sub.canSign = s->can_sign;
        sub.canEncrypt = s->can_encrypt;
        sub.canAuthenticate = s->can_authenticate;
        sub.revoked = s->revoked;
        sub.expired = s->expired;
        sub.disabled = s->disabled;
        sub.invalid = s->invalid;
        if (secret) {
            for (gpgme_subkey_t ss = secret->subkeys; ss; ss = ss->next) {
                if (ss->fpr && s->fpr && qstrcmp(ss->fpr, s->fpr) == 0)
                    sub.secret = ss->secret;
            }
        }
        d.subkeys.append(sub);
    }
    return result;
}

bool fitForUserId(const QString &text)
{
    for (const char32_t u : text.toUcs4()) {
        const QChar::Category cat = QChar::category(u);
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

QString groupedFingerprint(const QString &fingerprint)
{
    QString grouped;
    for (qsizetype i = 0; i < fingerprint.size(); i += 4) {
        if (i > 0)
            grouped += QLatin1Char(' ');
        grouped += fingerprint.mid(i, 4);
    }
    return grouped;
}

QString displaySafe(const QString &text)
{
    // Printable ASCII, as most user ids are, has nothing to replace.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u' ' && c < u'\x7f'; });
    if (plain)
        return text;
    QString safe;
    safe.reserve(text.size());
    // By code point, so that format characters outside the basic plane (tags) are caught too.
    for (const char32_t u : text.toUcs4()) {
        const bool lineBreak = u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029 || u == 0x85;
        const bool bidi =
            (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || (u >= 0x200B && u <= 0x200F) || u == 0x061C;
        const QChar::Category cat = QChar::category(u);
        if (lineBreak) {
            safe += QLatin1Char(' ');
        } else if (bidi || cat == QChar::Other_Format || cat == QChar::Other_Control) {
            safe += QChar(0xFFFD);
        } else if (QChar::requiresSurrogates(u)) {
            safe += QChar(QChar::highSurrogate(u));
            safe += QChar(QChar::lowSurrogate(u));
        } else {
            safe += QChar(char16_t(u));
        }
    }
    return safe;
}

} // namespace velmora
