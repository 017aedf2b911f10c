#include "cryptcontext.h"

gpgme_error_t CryptContext::passphraseCallback(void *hook, const char *uid_hint, const char *passphrase_info,
                                               int prev_was_bad, int fd)
{
    return static_cast<CryptContext *>(hook)->askPassphrase(uid_hint, passphrase_info, prev_was_bad, fd);
}

gpgme_error_t CryptContext::askPassphrase(const char *, const char *, int, int)
{
    return 99; // TODO(prompt): the password dialog
}

void CryptContext::clearPassphrase()
{
    if (cachedPassphrase.isEmpty())
        return;
    cachedPassphrase.fill('\0');
    cachedPassphrase.truncate(0);
}
