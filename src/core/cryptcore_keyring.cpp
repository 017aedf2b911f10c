#include "cryptcore_p.h"

#include <QSet>

#include <cstring>

namespace velmora {

KeyListResult listKeys(const RunOptions &options)
{
    KeyListResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    result.error = ctx.finish(runKeyListing(
        ctx, [&] { return gpgme_op_keylist_start(ctx.get(), nullptr, 0); },
        [&](GpgmeKey key) {
            if (!key->subkeys)
                return;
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
        }));
    if (result.error)
        return result;

    // A set rather than a scan of the result per secret key: a keyring of a thousand keys
    // must still list at once.
    QSet<QByteArray> secretIds;
    const gpgme_error_t secretError = ctx.finish(runKeyListing(
        ctx, [&] { return gpgme_op_keylist_start(ctx.get(), nullptr, 1); },
        [&](GpgmeKey key) {
            if (key->subkeys && key->subkeys->keyid)
                secretIds.insert(QByteArray(key->subkeys->keyid));
        }));
    // A cancelled or failed second listing would mark secret keys as public ones.
    if (gpgme_err_code(secretError) == GPG_ERR_CANCELED || secretError == engineEndedError()) {
        result.error = secretError;
        return result;
    }
    if (!secretIds.isEmpty()) {
        for (KeyRecord &info : result.keys) {
            if (secretIds.contains(info.keyId.toUtf8()))
                info.hasSecretKey = true;
        }
    }
    return result;
}

ImportResult importKeys(const RunOptions &options, const QByteArray &keyData)
{
    ImportResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    // The engine ends every import with IMPORT_RES; GPGME reports one that died before as a
    // success with nothing imported.
    bool finished = false;
    gpgme_set_ctx_flag(ctx.get(), "full-status", "1");
    gpgme_set_status_cb(
        ctx.get(),
        [](void *hook, const char *keyword, const char *) -> gpgme_error_t {
            if (keyword && !std::strcmp(keyword, "IMPORT_RES"))
                *static_cast<bool *>(hook) = true;
            return 0;
        },
        &finished);

    GpgmeData data;
    result.error = newInputData(data, keyData);
    if (result.error)
        return result;
    result.error = ctx.finish(runWithLargePipes(ctx, [&] { return gpgme_op_import_start(ctx.get(), data.get()); }));
    if (!result.error && !finished) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_EPIPE));
        result.detail = QStringLiteral("The engine ended before the import was done.");
    }
    if (result.error)
        return result;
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
    for (gpgme_import_status_t s = r->imports; s; s = s->next)
        result.keys.append({fromEngine(s->fpr), s->result, s->status});
    return result;
}

OperationResult deleteKeys(const RunOptions &options, const QStringList &keyIds)
{
    OperationResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    for (const QString &id : keyIds) {
        const GpgmeKey key = findKey(ctx, id);
        if (!key)
            continue;
        // GnuPG 2.2 deletes nothing in batch mode unless told not to ask.
        const gpgme_error_t err = ctx.finish(runWithLargePipes(ctx, [&] {
            return gpgme_op_delete_ext_start(ctx.get(), key.get(), GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE);
        }));
        if (err && !result.error)
            result.error = err;
        if (result.cancelled())
            break;
    }
    return result;
}

} // namespace velmora
