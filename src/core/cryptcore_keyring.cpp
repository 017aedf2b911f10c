#include "cryptcore_p.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace velmora {

KeyListResult listKeys(const RunOptions &options)
{
    KeyListResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    result.error = ctx.finish(gpgme_op_keylist_start(ctx.get(), nullptr, 0));
    if (result.error)
        return result;
    for (;;) {
        GpgmeKey key;
        const gpgme_error_t err = gpgme_op_keylist_next(ctx.get(), out(key));
        if (err) {
            if (gpgme_err_code(err) != GPG_ERR_EOF)
                result.error = ctx.finish(err);
            break;
        }
        if (!key->subkeys)
            continue;
        KeyRecord info;
        info.keyId = fromEngine(key->subkeys->keyid);
        if (key->uids) {
            info.name = fromEngine(key->uids->name);
            info.email = fromEngine(key->uids->email);
            info.validity = key->uids->validity;
        }
        for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next) {
            if (!uid->revoked)
                ++info.activeUserIds;
        }
        info.fingerprint = fromEngine(key->fpr ? key->fpr : key->subkeys->fpr);
        // The engine sets the key's capability only for a subkey usable now.
        info.canEncrypt = key->can_encrypt;
        info.revoked = key->revoked;
        info.expired = key->expired;
        info.disabled = key->disabled;
        info.invalid = key->invalid;
        if (key->subkeys->expires > 0)
            info.expires = QDateTime::fromSecsSinceEpoch(key->subkeys->expires, Qt::UTC);
        result.keys.append(info);
    }
    gpgme_op_keylist_end(ctx.get());
    if (result.error)
        return result;

    // A set rather than a scan of the result per secret key: a keyring of a thousand keys
    // must still list at once.
    QSet<QByteArray> secretIds;
    if (!gpgme_op_keylist_start(ctx.get(), nullptr, 1)) {
        for (;;) {
            GpgmeKey key;
            if (gpgme_op_keylist_next(ctx.get(), out(key)))
                break;
            if (key->subkeys && key->subkeys->keyid)
                secretIds.insert(QByteArray(key->subkeys->keyid));
        }
    }
    gpgme_op_keylist_end(ctx.get());
    if (!secretIds.isEmpty()) {
        for (KeyRecord &info : result.keys) {
            if (secretIds.contains(info.keyId.toUtf8()))
                info.hasSecretKey = true;
        }
    }
    return result;
}

namespace {

struct KeyState
{
    bool secret = false;
    bool expired = false;
    bool revoked = false;
};

// Every key of the keyring by fingerprint; false when the listing failed.
bool keyringState(gpgme_ctx_t ctx, QHash<QString, KeyState> &keys)
{
    keys.clear();
    for (const int secret : {0, 1}) {
        if (gpgme_op_keylist_start(ctx, nullptr, secret))
            return false;
        for (;;) {
            GpgmeKey key;
            const gpgme_error_t err = gpgme_op_keylist_next(ctx, out(key));
            if (err) {
                gpgme_op_keylist_end(ctx);
                if (gpgme_err_code(err) != GPG_ERR_EOF)
                    return false;
                break;
            }
            if (!key->fpr)
                continue;
            KeyState &state = keys[fromEngine(key->fpr)];
            if (secret) {
                state.secret = true;
            } else {
                state.expired = key->expired;
                state.revoked = key->revoked;
            }
        }
    }
    return true;
}

// What the engine wrote about the last operation besides its status lines.
struct EngineWords
{
    // Its first complaint ("packet(13) too large"); empty when it gave none.
    QString complaint;
    // It stopped reading ("import from '[stdin]' failed: Invalid keyring"), while GPGME may
    // report a broken pipe or nothing at all.
    bool gaveUp = false;
};

EngineWords engineWords(gpgme_ctx_t ctx)
{
    EngineWords words;
    GpgmeData log;
    if (gpgme_data_new(out(log)) || gpgme_op_getauditlog(ctx, log.get(), GPGME_AUDITLOG_DIAG))
        return words;
    gpgme_data_seek(log.get(), 0, SEEK_SET);
    QByteArray text;
    char buffer[4096];
    gpgme_ssize_t n;
    while (text.size() < 65536 && (n = gpgme_data_read(log.get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, qsizetype(n));
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QByteArray said = line.mid(colon + 2);
        if (said.startsWith("import from ") && said.contains(" failed: "))
            words.gaveUp = true;
        // Progress and totals, not causes.
        if (!words.complaint.isEmpty() || said.startsWith("key ") || said.startsWith("Total number") ||
            said.contains(" created") || said.startsWith(" ") || said.contains(": "))
            continue;
        words.complaint = displaySafe(fromEngine(said.constData()));
    }
    return words;
}

} // namespace

ImportResult importKeys(const RunOptions &options, const QByteArray &keyData)
{
    ImportResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    // The engine ends every import with IMPORT_RES; GPGME reports one that died before as a
    // success with nothing imported.
    bool finished = false;
    ctx.setStatusHandler([&finished](const char *keyword, const char *) -> gpgme_error_t {
        if (keyword && !std::strcmp(keyword, "IMPORT_RES"))
            finished = true;
        return 0;
    });

    // What the keyring holds before, to tell what a failed or cancelled import left in it.
    QHash<QString, KeyState> before;
    if (!keyringState(ctx.get(), before)) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_GENERAL));
        return result;
    }
    GpgmeData data;
    result.error = newInputData(data, keyData);
    if (result.error)
        return result;
    result.error = ctx.finish(gpgme_op_import(ctx.get(), data.get()));
    if (!result.error && !finished) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_EPIPE));
        result.detail = QStringLiteral("The engine ended before the import was done.");
    }
    if (!result.cancelled()) {
        // An engine that gave up on the data stops reading it; GPGME then reports a broken pipe,
        // or nothing at all once the engine had said goodbye.
        const bool unread = gpgme_data_seek(data.get(), 0, SEEK_CUR) < off_t(keyData.size());
        const EngineWords words = engineWords(ctx.get());
        if (!result.error && (words.gaveUp || unread))
            result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_INV_KEYRING);
        if (result.error && !words.complaint.isEmpty())
            result.detail = words.complaint;
        else if (unread)
            result.detail = QStringLiteral("The engine stopped reading the keys before their end; what follows that "
                                           "point was not imported.");
    }

    // A fresh context: a cancelled one would end the listing as well.
    RunOptions quiet = options;
    quiet.cancel = nullptr;
    quiet.passphrase = nullptr;
    quiet.progress = nullptr;
    OperationContext listing(quiet);
    QHash<QString, KeyState> after;
    const bool listed = !listing.error() && keyringState(listing.get(), after);
    if (result.error) {
        if (!listed)
            return result;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto old = before.constFind(it.key());
            const bool newKey = old == before.cend();
            const bool newSecret = it->secret && (newKey || !old->secret);
            if (!newKey && !newSecret)
                continue;
            ImportedKey key;
            key.fingerprint = it.key();
            key.status = (newKey ? GPGME_IMPORT_NEW : 0) | (newSecret ? GPGME_IMPORT_SECRET : 0);
            key.expired = it->expired;
            key.revoked = it->revoked;
            result.keys.append(key);
            result.imported += newKey ? 1 : 0;
            result.secretImported += newSecret ? 1 : 0;
        }
        std::sort(result.keys.begin(), result.keys.end(),
                  [](const ImportedKey &a, const ImportedKey &b) { return a.fingerprint < b.fingerprint; });
        result.partial = !result.keys.isEmpty();
        return result;
    }
    const gpgme_import_result_t r = gpgme_op_import_result(ctx.get());
    if (!r)
        return result;
    result.considered = r->considered;
    result.noUserId = r->no_user_id;
    result.imported = r->imported;
    result.unchanged = r->unchanged;
    result.newUserIds = r->new_user_ids;
    result.newSubkeys = r->new_sub_keys;
    result.newSignatures = r->new_signatures;
    result.newRevocations = r->new_revocations;
    result.secretRead = r->secret_read;
    result.secretImported = r->secret_imported;
    result.secretUnchanged = r->secret_unchanged;
    result.notImported = r->not_imported;
    result.skippedV3Keys = r->skipped_v3_keys;
    for (gpgme_import_status_t s = r->imports; s; s = s->next) {
        const QString fingerprint = fromEngine(s->fpr);
        const KeyState state = after.value(fingerprint);
        result.keys.append({fingerprint, s->result, s->status, state.expired, state.revoked});
    }
    return result;
}

OperationResult deleteKeys(const RunOptions &options, const QStringList &keyIds)
{
    OperationResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    for (const QString &id : keyIds) {
        const GpgmeKey key = findKey(ctx.get(), id);
        if (!key)
            continue;
        // GnuPG 2.2 deletes nothing in batch mode unless told not to ask.
        const gpgme_error_t err =
            ctx.finish(gpgme_op_delete_ext(ctx.get(), key.get(), GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE));
        if (err && !result.error)
            result.error = err;
        if (result.cancelled())
            break;
    }
    return result;
}

} // namespace velmora
