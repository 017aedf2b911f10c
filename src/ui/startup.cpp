#include "startup.h"

#include "zidiva.h"

#include <QCoreApplication>
#include <QLibraryInfo>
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
    return installTranslation(translator, localeName, QCoreApplication::applicationDirPath());
}

bool installTranslation(QTranslator &translator, const QString &localeName, const QString &appDir)
{
    // Delimiters and suffix left at their defaults: that is what gives the fallbacks. The working
    // directory first, as ever; the folder beside the executable makes a copied folder speak
    // the user's language wherever it is started from.
    const QString name = QStringLiteral("velmora_") + localeName;
    const bool loaded =
        translator.load(QStringLiteral("ts/") + name) || translator.load(name, appDir + QStringLiteral("/ts"));
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

bool installQtTranslation(QTranslator &translator, const QString &localeName)
{
    return installQtTranslation(translator, localeName, QCoreApplication::applicationDirPath());
}

bool installQtTranslation(QTranslator &translator, const QString &localeName, const QString &appDir)
{
    const QString name = QStringLiteral("qtbase_") + localeName;
    const bool loaded = translator.load(name, appDir + QStringLiteral("/ts")) ||
                        translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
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
