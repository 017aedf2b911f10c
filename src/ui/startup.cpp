#include "startup.h"

#include "cryptcontext.h"
#include "zidiva.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <QSize>
#include <QString>
#include <QTranslator>

namespace Startup {

void setApplicationIdentity()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
}

bool installTranslation(QTranslator &translator, const QString &localeName)
{
    // Directory, delimiters and suffix left at their defaults: that is what gives the fallbacks.
    const bool loaded = translator.load(QStringLiteral("ts/velmora_") + localeName);
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

bool applyArguments(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--max-output-mib"));
    if (at < 0)
        return true;
    bool ok = false;
    const qint64 mib = at + 1 < arguments.size() ? arguments.at(at + 1).toLongLong(&ok) : 0;
    // Past 8 TiB the byte count would no longer fit the sizes the engine's data objects use.
    if (!ok || mib <= 0 || mib > (qint64(1) << 23)) {
        qDebug().noquote().nospace() << "--max-output-mib needs a number of MiB from 1 to " << (qint64(1) << 23);
        return false;
    }
    CryptContext::setOutputLimit(mib << 20);
    return true;
}

namespace {

ZidIva *sized(ZidIva *window)
{
    window->resize(QSize(800, 450));
    return window;
}

} // namespace

ZidIva *createMainWindow()
{
    return sized(new ZidIva);
}

ZidIva *createMainWindow(const QString &appDir)
{
    return sized(new ZidIva(appDir));
}

} // namespace Startup
