#include "startup.h"

#include "zidiva.h"

#include <QCoreApplication>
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
