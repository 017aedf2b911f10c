#include "keyfile.h"

#include "cryptcontext.h"
#include "filewriter.h"

QString suggestedKeyFileName(const KeyInfo &key, const QString &suffix)
{
    QString base = key.email.isEmpty() ? key.keyId : key.email;
    // A user id may hold anything; a file name must not hold a path.
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return velmora::displaySafe(base) + suffix;
}

bool writeKeyFile(const QString &fileName, const QByteArray &data, bool secret, QString &error)
{
    return velmora::writeFileAtomically(fileName, data, secret, &error);
}
