#include "cryptcontext.h"

#include "gpgmeholders.h"

#include <QSet>

namespace {

// GPGME hands out user ids as UTF-8.
QString fromEngine(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

QList<KeyInfo> CryptContext::listKeys()
{
    QList<KeyInfo> result;
    if (!engineReady())
        return result;

    const gpgme_error_t startError = gpgme_op_keylist_start(gpgmeContext, nullptr, 0);
    reportError(startError);
    if (startError)
        return result;
    for (;;) {
        velmora::GpgmeKey key;
        if (gpgme_op_keylist_next(gpgmeContext, out(key)))
            break;
        if (!key->subkeys)
            continue;
        KeyInfo info;
        info.keyId = fromEngine(key->subkeys->keyid);
        if (key->uids) {
            info.name = fromEngine(key->uids->name);
            info.email = fromEngine(key->uids->email);
        }
        result.append(info);
    }
    gpgme_op_keylist_end(gpgmeContext);

    // A set rather than a scan of the result per secret key: a keyring of a thousand
    // keys must still list at once.
    QSet<QByteArray> secretIds;
    if (!gpgme_op_keylist_start(gpgmeContext, nullptr, 1)) {
        for (;;) {
            velmora::GpgmeKey key;
            if (gpgme_op_keylist_next(gpgmeContext, out(key)))
                break;
            if (key->subkeys && key->subkeys->keyid)
                secretIds.insert(QByteArray(key->subkeys->keyid));
        }
    }
    gpgme_op_keylist_end(gpgmeContext);

    if (!secretIds.isEmpty()) {
        for (KeyInfo &info : result) {
            if (secretIds.contains(info.keyId.toUtf8()))
                info.hasSecretKey = 1;
        }
    }
    return result;
}

void CryptContext::importKey(const QByteArray &keyData)
{
    if (!engineReady())
        return;

    velmora::GpgmeData data;
    lastError = gpgme_data_new_from_mem(out(data), keyData.constData(), size_t(keyData.size()), 1);
    reportError(lastError);
    // Runs without data too, so that GPGME's own complaint is reported as well.
    lastError = gpgme_op_import(gpgmeContext, data.get());
    reportError(lastError);
}

void CryptContext::deleteKeys(const QStringList &keyIds)
{
    if (!engineReady())
        return;

    for (const QString &id : keyIds) {
        velmora::GpgmeKey key;
        const QByteArray pattern = id.toUtf8();
        if (!gpgme_op_keylist_start(gpgmeContext, pattern.constData(), 0))
            gpgme_op_keylist_next(gpgmeContext, out(key));
        gpgme_op_keylist_end(gpgmeContext);
        if (!key)
            continue;
        // GnuPG 2.2 deletes nothing in batch mode unless told not to ask.
        gpgme_op_delete_ext(gpgmeContext, key.get(), GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE);
    }
}
