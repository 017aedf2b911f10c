/*
 * Lists, imports and deletes keys by calling the core directly and waiting for its result. Each
 * operation first passes engineReady(), then stores the outcome in lastError and reports it as a
 * debug line; no message box is shown here.
 */
#include "cryptcontext.h"

QList<KeyInfo> KeyInfo::fromRecords(const QList<velmora::KeyRecord> &records)
{
    QList<KeyInfo> infos;
    infos.reserve(records.size());
    for (const velmora::KeyRecord &record : records)
        infos.append(KeyInfo(record));
    return infos;
}

QList<KeyInfo> CryptContext::listKeys()
{
    if (!engineReady())
        return {};
    const velmora::KeyListResult result = velmora::listKeys(runOptions());
    lastError = result.error;
    reportError(result.error);
    return KeyInfo::fromRecords(result.keys);
}

velmora::ImportResult CryptContext::importKey(const QByteArray &keyData)
{
    // engineReady() has just set lastError to GPG_ERR_INV_ENGINE, so copying it lets the caller
    // see the failure in the result.
    if (!engineReady()) {
        velmora::ImportResult failed;
        failed.error = lastError;
        return failed;
    }
    const velmora::ImportResult result = velmora::importKeys(runOptions(), keyData);
    lastError = result.error;
    reportError(result.error);
    return result;
}

void CryptContext::deleteKeys(const QStringList &keyIds)
{
    if (!engineReady())
        return;
    const velmora::OperationResult result = velmora::deleteKeys(runOptions(), keyIds);
    lastError = result.error;
    reportError(result.error);
}
