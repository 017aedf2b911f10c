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

    GpgmeData data;
    result.error = newInputData(data, keyData);
    if (result.error)
        return result;
    result.error = ctx.finish(gpgme_op_import(ctx.get(), data.get()));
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
