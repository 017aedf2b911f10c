#include "cryptcontext.h"

QList<KeyInfo> CryptContext::listKeys()
{
    if (!engineReady())
        return {};
    const velmora::KeyListResult result = velmora::listKeys(runOptions());
    lastError = result.error;
    reportError(result.error);
    return result.keys;
}

void CryptContext::importKey(const QByteArray &keyData)
{
    if (!engineReady())
        return;
    const velmora::ImportResult result = velmora::importKeys(runOptions(), keyData);
    lastError = result.error;
    reportError(result.error);
}

void CryptContext::deleteKeys(const QStringList &keyIds)
{
    if (!engineReady())
        return;
    const velmora::OperationResult result = velmora::deleteKeys(runOptions(), keyIds);
    lastError = result.error;
    reportError(result.error);
}
