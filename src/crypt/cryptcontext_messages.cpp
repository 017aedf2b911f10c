#include "cryptcontext.h"

gpgme_error_t CryptContext::readToBuffer(gpgme_data_t, QByteArray &)
{
    return gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NOT_IMPLEMENTED);
}

bool CryptContext::encrypt(const QStringList &, const QByteArray &, QByteArray &output)
{
    output.clear();
    return false;
}

bool CryptContext::decrypt(const QByteArray &, QByteArray &output)
{
    output.clear();
    return false;
}
