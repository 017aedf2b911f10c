/*
 * Words the failures that network commands report: the engine's message with optional detail, set
 * in a sentence naming the server or domain that was asked.
 */
#include "networkcommand.h"

#include "cryptnet.h"

QString NetworkCommand::keyServer() const
{
    return velmora::keyServer(crypt().homeDir());
}

QString NetworkCommand::reason(gpgme_error_t error, const QString &detail) const
{
    // An empty detail leaves the brackets out, so the text never ends in "()".
    QString text = crypt().errorMessage(error);
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}

QString NetworkCommand::keyServerProblem(gpgme_error_t error) const
{
    const QString server = keyServer();
    if (server.isEmpty())
        return tr("No key server is set (Crypt > Network > Key Server...): %1").arg(reason(error));
    return tr("The key server %1 could not be asked: %2").arg(server, reason(error));
}

QString NetworkCommand::wkdProblem(const QString &domain, gpgme_error_t error) const
{
    return tr("The web key directory of %1 could not be asked: %2").arg(domain, reason(error));
}
