#include "cryptcontext.h"

QList<KeyInfo> CryptContext::listKeys()
{
    return {};
}

void CryptContext::importKey(const QByteArray &)
{
}

void CryptContext::deleteKeys(const QStringList &)
{
}
