/*
 * Holds the steps of a program start: identity, translations, command line and main window.
 * answerCommandLine() comes before the real application object is made, because it creates a
 * temporary one to print help or version. applyArguments() separately hands the output limit to
 * CryptContext. The translation functions install translators that belong to the caller, who has
 * to keep them alive as long as their texts are needed.
 */
#include "startup.h"

#include "cryptcontext.h"
#include "zidiva.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <cstdio>

namespace Startup {

// The version reply is built from these two and reads "velmora 0.1".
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
    // For the locale de_AT, load() tries velmora_de_AT and then cuts the name at the underscore to
    // try velmora_de, all in the first folder before the second is looked at.
    const bool loaded =
        translator.load(QStringLiteral("ts/") + name) || translator.load(name, appDir + QStringLiteral("/ts"));
    // Installed even when no file was loaded: an empty translator finds nothing, and the source
    // texts show.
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
    // The folder beside the executable goes before Qt's own translations folder, the reverse of
    // nothing found: only if the first load fails is the second tried.
    const bool loaded = translator.load(name, appDir + QStringLiteral("/ts")) ||
                        translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    return loaded;
}

// The texts depend on the identity and translators in place at the time of the call. An empty
// result means there is nothing to answer and the start goes on.
QString commandLineReply(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("Startup", "Encrypts and decrypts text with OpenPGP keys, through GnuPG."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringLiteral("d"),
        QCoreApplication::translate("Startup", "Write \"gpgme_data_t debug on\" to the debug output on start.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("max-output-mib"),
        QCoreApplication::translate("Startup", "Stop a decryption whose text grows past this many MiB (default 1024)."),
        QStringLiteral("MiB")));
    // parse(), not process(): an option meant for Qt, or one we do not know, must not end the program.
    (void)parser.parse(arguments);
    // addHelpOption() also registers --help-all, which the option it returns does not cover.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return parser.helpText();
    if (parser.isSet(version))
        return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
               QLatin1Char('\n');
    return QString();
}

bool answerCommandLine(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // This call only tests whether there is something to answer. Its text is made before name,
    // version and translators are set, so it is thrown away and made again below.
    if (commandLineReply(arguments).isEmpty())
        return false;

    // A core application is enough for the translated texts.
    QCoreApplication app(argc, argv);
    setApplicationIdentity();
    QTranslator translator;
    installTranslation(translator, QLocale::system().name());
    QTranslator qtTranslator;
    installQtTranslation(qtTranslator, QLocale::system().name());
    std::fputs(commandLineReply(QCoreApplication::arguments()).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

bool applyArguments(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--max-output-mib"));
    if (at < 0)
        return true;
    bool ok = false;
    // A missing value leaves ok false, as does text that is no number, so both end in the refusal
    // below.
    const qint64 mib = at + 1 < arguments.size() ? arguments.at(at + 1).toLongLong(&ok) : 0;
    // Past 8 TiB the byte count would no longer fit the sizes the engine's data objects use.
    if (!ok || mib <= 0 || mib > (qint64(1) << 23)) {
        qDebug().noquote().nospace() << "--max-output-mib needs a number of MiB from 1 to " << (qint64(1) << 23);
        return false;
    }
    // MiB to bytes: 1024 becomes 1073741824, and the largest accepted value, 2^23, becomes 2^43.
    CryptContext::setOutputLimit(mib << 20);
    return true;
}

namespace {

// Gives both createMainWindow() overloads the same starting size.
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
