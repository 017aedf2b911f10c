/*
 * Certifies another person's key with one of the user's own. The target key is looked up first and
 * refused if it is the user's own, revoked or expired. Its user ids are then narrowed to those the
 * signer has not yet validly certified, and a single engine run signs what is left. The refusals
 * return with error still 0, so callers must look at refusal as well as ok().
 */
#include "cryptcore_p.h"

namespace velmora {

namespace {

// Whether the user id carries a valid certification by the key whose id is signerKeyId.
bool certifiedBy(gpgme_user_id_t uid, const QByteArray &signerKeyId)
{
    // A revoked or expired certification does not count, so the signer can certify that user id
    // anew.
    for (gpgme_key_sig_t sig = uid->signatures; sig; sig = sig->next) {
        if (sig->keyid && signerKeyId == sig->keyid && !sig->revoked && !sig->expired && !sig->invalid &&
            sig->status == GPG_ERR_NO_ERROR)
            return true;
    }
    return false;
}

} // namespace

CertifyResult certifyKey(const RunOptions &options, const QString &fingerprint, const QString &signerFingerprint,
                         const QStringList &userIds, bool localOnly)
{
    CertifyResult result;
    KeyPassphrase signerPassphrase(options);
    // The copy points at signerPassphrase, which is declared before ctx and so outlives it.
    RunOptions own = options;
    own.passphrase = &signerPassphrase;
    OperationContext ctx(own);
    if ((result.error = ctx.error()))
        return result;
    if (findKey(ctx, fingerprint, true)) {
        result.refusal = CertifyResult::Refusal::OwnKey;
        return result;
    }
    // The certifications on each user id tell whether the signer has certified it already.
    gpgme_set_keylist_mode(ctx.get(), GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_SIGS);
    const GpgmeKey key = findKey(ctx, fingerprint);
    // Back to the plain mode, so that the signer's lookup does not list signatures too.
    gpgme_set_keylist_mode(ctx.get(), GPGME_KEYLIST_MODE_LOCAL);
    // Only the full fingerprint, in the same letter case, passes: a key id that finds the key
    // still ends here.
    if (!key || !key->fpr || QString::fromLatin1(key->fpr) != fingerprint) {
        result.error = gpgme_error(GPG_ERR_NO_PUBKEY);
        return result;
    }
    if (key->revoked || key->expired) {
        result.refusal = CertifyResult::Refusal::Unusable;
        return result;
    }
    const GpgmeKey signer = findKey(ctx, signerFingerprint, true);
    if (!signer || !signer->subkeys || !signer->subkeys->keyid) {
        result.error = gpgme_error(GPG_ERR_NO_SECKEY);
        return result;
    }
    signerPassphrase.setKey(signer.get());
    const QByteArray signerKeyId(signer->subkeys->keyid);
    QByteArray chosen;
    for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next) {
        const QString text = fromEngine(uid->uid);
        if (uid->revoked || uid->invalid || (!userIds.isEmpty() && !userIds.contains(text)))
            continue;
        if (certifiedBy(uid, signerKeyId))
            continue;
        // Two chosen ids "A" and "B" become "A\nB", which GPGME_KEYSIGN_LFSEP below has GPGME
        // split again.
        if (!chosen.isEmpty())
            chosen += '\n';
        chosen += uid->uid;
        result.certifiedUserIds.append(text);
    }
    if (result.certifiedUserIds.isEmpty()) {
        result.refusal = CertifyResult::Refusal::AlreadyCertified;
        return result;
    }
    // 100 user ids still run; 101 are refused before the engine starts.
    if (result.certifiedUserIds.size() > certifyUserIdLimit) {
        result.refusal = CertifyResult::Refusal::TooManyUserIds;
        return result;
    }
    if ((result.error = gpgme_signers_add(ctx.get(), signer.get())))
        return result;
    unsigned flags = GPGME_KEYSIGN_LFSEP | GPGME_KEYSIGN_NOEXPIRE;
    if (localOnly)
        flags |= GPGME_KEYSIGN_LOCAL;
    result.error = ctx.runAskingAgain([&] {
        return runWithLargePipes(
            ctx, [&] { return gpgme_op_keysign_start(ctx.get(), key.get(), chosen.constData(), 0, flags); });
    });
    if (result.error)
        result.certifiedUserIds.clear();
    return result;
}

} // namespace velmora
