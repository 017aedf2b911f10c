#include "cryptcontext.h"

KeyInfo KeyInfo::fromRecord(const velmora::KeyRecord &record)
{
    KeyInfo info;
    info.keyId = record.keyId;
    info.name = record.name;
    info.email = record.email;
    info.hasSecretKey = record.hasSecretKey ? 1 : 0;
    info.fingerprint = record.fingerprint;
    info.canEncrypt = record.canEncrypt;
    info.revoked = record.revoked;
    info.expired = record.expired;
    info.disabled = record.disabled;
    info.invalid = record.invalid;
    info.expires = record.expires;
    info.validity = record.validity;
    info.activeUserIds = record.activeUserIds;
    info.vouchedName = record.vouchedName;
    info.vouchedEmail = record.vouchedEmail;
    return info;
}

QList<KeyInfo> KeyInfo::fromRecords(const QList<velmora::KeyRecord> &records)
{
    QList<KeyInfo> infos;
    infos.reserve(records.size());
    for (const velmora::KeyRecord &record : records)
        infos.append(fromRecord(record));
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
