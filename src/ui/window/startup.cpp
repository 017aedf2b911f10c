/*
 * Parses the command line, loads the catalogues and builds the main window. The functions that use
 * the parser each build their own Options and parse the list afresh, so they share no state and
 * can be called in whatever order. answerCommandLine comes first in a start: it asks
 * commandLineReply, commandLineError and displayProblem in turn and either ends the start with a
 * status or returns -1, which leaves the way free for the GUI application. Texts are translated at
 * the moment they are built, so the translators have to be installed before a text is made for
 * printing.
 */
#include "startup.h"

#include "applayout.h"
#include "cryptcontext.h"
#include "zidiva.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <cstdio>

namespace Startup {

// Both setters are static and need no application object. commandLineReply reads the two values
// when it builds the version line, so this has to run before that line is printed.
void setApplicationIdentity()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
}

// The running executable's folder is known only once an application object exists, so this
// overload must not be called earlier. The three-argument one takes the folder from its caller
// instead.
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
    const QString tsDir = velmora::AppLayout::forAppDir(appDir).dataDir + QStringLiteral("/ts");
    // The second load runs only when the first found nothing, fallbacks included. For de_DE, a
    // ts/velmora_de.qm in the working directory therefore wins over a velmora_de_DE.qm in tsDir.
    const bool loaded = translator.load(QStringLiteral("ts/") + name) || translator.load(name, tsDir);
    // Without a catalogue the texts stay English, which still needs its plural forms.
    if (!loaded)
        loadEnglishPlurals(translator, appDir);
    // Qt keeps the pointer and does not take ownership, so the caller's translator must live as
    // long as its texts are wanted.
    QCoreApplication::installTranslator(&translator);
    // The result of the English load is not mixed in: false means that the wanted language was not
    // found, even when the plural forms were.
    return loaded;
}

// Only fills the translator, replacing what it held; installing it is left to the caller, as
// installTranslation does right afterwards.
bool loadEnglishPlurals(QTranslator &translator, const QString &appDir)
{
    return translator.load(QStringLiteral("velmora_en"),
                           velmora::AppLayout::forAppDir(appDir).dataDir + QStringLiteral("/ts"));
}

bool installQtTranslation(QTranslator &translator, const QString &localeName)
{
    return installQtTranslation(translator, localeName, QCoreApplication::applicationDirPath());
}

bool installQtTranslation(QTranslator &translator, const QString &localeName, const QString &appDir)
{
    const QString name = QStringLiteral("qtbase_") + localeName;
    // The catalogue in the layout's ts folder is preferred, and Qt's own translations folder is
    // asked only when that load fails.
    const bool loaded = translator.load(name, velmora::AppLayout::forAppDir(appDir).dataDir + QStringLiteral("/ts")) ||
                        translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Nothing is installed without a catalogue: Qt's source texts are English already and are
    // shown as they stand.
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    return loaded;
}

namespace {

// The options Qt's GUI application takes for itself, so that they are no unknown ones.
const char *const qtValueOptions[] = {"platform",
                                      "platformpluginpath",
                                      "platformtheme",
                                      "plugin",
                                      "qmljsdebugger",
                                      "qwindowgeometry",
                                      "geometry",
                                      "qwindowtitle",
                                      "title",
                                      "qwindowicon",
                                      "icon",
                                      "style",
                                      "stylesheet",
                                      "session",
                                      "display",
                                      "name",
                                      "visual",
                                      "cmap",
                                      "ncols",
                                      "fn",
                                      "font",
                                      "bg",
                                      "background",
                                      "fg",
                                      "foreground",
                                      "btn",
                                      "button",
                                      "inputstyle",
                                      "im"};
// These take no value, and the split between the two lists decides how the next word is read. In
// "-platform offscreen notes.txt" the word offscreen belongs to platform and one file remains;
// were platform listed here, offscreen would count as a file too and commandLineError would refuse
// the two.
const char *const qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// What --help-all says of Qt's options: Qt's own words, which its catalogue translates.
struct QtOptionHelp
{
    // Has to be spelled as in qtValueOptions or qtFlagOptions, since entries are looked up by the
    // names in those lists; an entry with another name would not be shown.
    const char *name;
    const char *valueName; // nullptr for a switch
    // Serves as the lookup key in Qt's catalogue together with qtHelpContext, so a reworded text
    // would find no translation and appear as written here.
    const char *description;
};
const char qtHelpContext[] = "QGuiApplication";
const QtOptionHelp qtOptionHelp[] = {
    {"platform", "platformName[:options]",
     "QPA plugin. See QGuiApplication documentation for available options for each plugin."},
    {"platformpluginpath", "path", "Path to the platform plugins."},
    {"platformtheme", "theme", "Platform theme."},
    {"plugin", "plugin", "Additional plugins to load, can be specified multiple times."},
    {"qwindowgeometry", "geometry", "Window geometry for the main window, using the X11-syntax, like 100x100+50+50."},
    {"qwindowicon", "icon", "Default window icon."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"reverse", nullptr, "Sets the application's layout direction to Qt::RightToLeft (debugging helper)."},
    {"session", "session", "Restores the application from an earlier session."},
    {"display", "display", "Display name, overrides $DISPLAY."},
    {"name", "name", "Instance name according to ICCCM 4.1.2.5."},
    {"nograb", nullptr, "Disable mouse grabbing (useful in debuggers)."},
    {"dograb", nullptr, "Force mouse grabbing (even when running in a debugger)."},
    {"visual", "id", "ID of the X11 Visual to use."},
    {"geometry", "geometry", "Alias for --qwindowgeometry."},
    {"icon", "icon", "Alias for --qwindowicon."},
    {"title", "title", "Alias for --qwindowtitle."},
};

const QtOptionHelp *qtHelpFor(const char *name)
{
    for (const QtOptionHelp &entry : qtOptionHelp) {
        if (qstrcmp(entry.name, name) == 0)
            return &entry;
    }
    // No help text for this name: style or font, for example, are accepted but stay hidden even
    // under --help-all.
    return nullptr;
}

// The complete set of options the program knows. Descriptions are translated in the constructor,
// so an object made before the translators are installed keeps its untranslated help.
struct Options
{
    // Must stay declared ahead of help and version: members are initialised in declaration order,
    // and both of those are made by calls on the parser.
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    // withQtOptions: Qt's options are shown in the help, as --help-all asks.
    explicit Options(bool withQtOptions = false) : help(parser.addHelpOption()), version(parser.addVersionOption())
    {
        parser.setApplicationDescription(
            QCoreApplication::translate("Startup", "Encrypts and decrypts text with OpenPGP keys, through GnuPG."));
        // Qt's own options have one dash ("-platform offscreen"), and "-d" is ours.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(QCommandLineOption(
            QStringLiteral("d"),
            QCoreApplication::translate("Startup", "Write \"gpgme_data_t debug on\" to the debug output on start.")));
        // The 1024 is only part of the help text; the option is given no default value.
        // applyArguments is what reads the number and sets the limit.
        parser.addOption(
            QCommandLineOption(QStringLiteral("max-output-mib"),
                               QCoreApplication::translate(
                                   "Startup", "Stop a decryption whose text grows past this many MiB (default 1024)."),
                               QStringLiteral("MiB")));
        // The packaged folder's check; kept out of the help.
        QCommandLineOption selfTest(QStringLiteral("self-test"), QString(), QStringLiteral("KEYFILE"));
        selfTest.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(selfTest);
        // This only describes the argument for the help. The parser accepts more than one
        // positional argument, which is why commandLineError counts them.
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QCoreApplication::translate("Startup", "A text file to open."),
                                     QStringLiteral("[file]"));
        const auto addQtOption = [this, withQtOptions](const char *name, bool takesValue) {
            const QtOptionHelp *shown = withQtOptions ? qtHelpFor(name) : nullptr;
            QCommandLineOption option(QString::fromLatin1(name));
            // A value name is what makes the parser expect a value, so hidden options need the
            // placeholder as well. An entry of qtOptionHelp for an option that takes a value must
            // have a valueName, or the option would become a switch.
            if (takesValue)
                option.setValueName(QString::fromLatin1(shown ? shown->valueName : "value"));
            if (shown)
                option.setDescription(QCoreApplication::translate(qtHelpContext, shown->description));
            else
                option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        };
        for (const char *name : qtValueOptions)
            addQtOption(name, true);
        for (const char *name : qtFlagOptions)
            addQtOption(name, false);
    }
};

} // namespace

QString commandLineReply(const QStringList &arguments)
{
    Options options;
    QCommandLineParser &parser = options.parser;
    // Whatever else is wrong with the command line, help and version are answered.
    (void)parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help-all")))
        return Options(true).parser.helpText();
    if (parser.isSet(options.help))
        return parser.helpText();
    // The blank and the newline make this non-empty even before the name is set, so
    // answerCommandLine can recognise a version request before it calls setApplicationIdentity.
    if (parser.isSet(options.version))
        return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
               QLatin1Char('\n');
    return QString();
}

QString commandLineError(const QStringList &arguments)
{
    Options options;
    if (!options.parser.parse(arguments))
        return options.parser.errorText();
    if (options.parser.positionalArguments().size() > 1)
        return QCoreApplication::translate("Startup", "Only one file can be opened at a time.");
    return QString();
}

QString commandLineFile(const QStringList &arguments)
{
    Options options;
    // A command line that does not parse yields no file, so the result is also empty when the
    // error lies elsewhere on the line.
    if (!options.parser.parse(arguments) || options.parser.positionalArguments().isEmpty())
        return QString();
    return options.parser.positionalArguments().constFirst();
}

QString displayProblem(const QStringList &arguments, const QProcessEnvironment &environment)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    Options options;
    (void)options.parser.parse(arguments);
    QString platforms = options.parser.value(QStringLiteral("platform"));
    // The option on the command line goes before the environment variable, which is asked only
    // when the option is absent or empty.
    if (platforms.isEmpty())
        platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (platforms.isEmpty())
        return x11 || wayland
                   ? QString()
                   : QCoreApplication::translate("Startup", "No display to show the window on: neither DISPLAY nor "
                                                            "WAYLAND_DISPLAY is set.");
    // Qt tries the platforms in turn; one that needs no display, or finds its own, will do.
    for (const QString &platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Drops the platform's own options after the colon, so that only the plugin name is
        // compared.
        const QString name = platform.section(QLatin1Char(':'), 0, 0);
        // One usable platform is enough. For "wayland;xcb" with only DISPLAY set, wayland is
        // passed over and xcb ends the search without a problem.
        if (name == QLatin1String("xcb") ? x11 : name.startsWith(QLatin1String("wayland")) ? wayland : true)
            return QString();
    }
    return QCoreApplication::translate("Startup", "No display to show the window on for the platform %1.")
        .arg(platforms);
#else
    Q_UNUSED(arguments);
    Q_UNUSED(environment);
    // On Windows and macOS no display variables are consulted, so a start is not stopped here.
    return QString();
#endif
}

int answerCommandLine(int &argc, char **argv)
{
    // Copied before the application object below receives argc and argv, so that the first check
    // and the printed answer judge the same words.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // This first round only asks whether there is something to say; its texts are still
    // untranslated and are thrown away. Help goes before errors and errors before the display, so
    // --help is answered on a machine without a display.
    const bool reply = !commandLineReply(arguments).isEmpty();
    const bool wrong = !reply && !commandLineError(arguments).isEmpty();
    const bool noDisplay =
        !reply && !wrong && !displayProblem(arguments, QProcessEnvironment::systemEnvironment()).isEmpty();
    // Returns before an application object is made: a process may have only one at a time, and the
    // GUI application is still to come.
    if (!reply && !wrong && !noDisplay)
        return -1;

    // A core application is enough for the translated texts.
    QCoreApplication app(argc, argv);
    setApplicationIdentity();
    // Both translators are declared after app and so are destroyed before it, while they can still
    // be withdrawn from it.
    QTranslator translator;
    installTranslation(translator, QLocale::system().name());
    QTranslator qtTranslator;
    installQtTranslation(qtTranslator, QLocale::system().name());
    const QString name = QCoreApplication::applicationName() + QStringLiteral(": ");
    if (reply) {
        std::fputs(commandLineReply(arguments).toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (wrong) {
        // Built only now, with the translators installed, so the usage text is translated. It need
        // not parse anything, as helpText works from the option definitions.
        Options options;
        const QString text = name + commandLineError(arguments) + QStringLiteral("\n\n") + options.parser.helpText();
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 2;
    }
    const QString text = name + displayProblem(arguments, QProcessEnvironment::systemEnvironment()) + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stderr);
    return 1;
}

QString commandLineFilePath(const QStringList &arguments)
{
    const QString file = commandLineFile(arguments);
    // A relative name is resolved against this process's working directory, so it has to be done
    // in the start that was given the name. Without a file the result stays empty instead of
    // turning into a path.
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

void openCommandLineFile(ZidIva &window, const QStringList &arguments)
{
    // As if dropped on the window: a desktop hands over keys and messages as well as texts.
    const QString file = commandLineFilePath(arguments);
    if (!file.isEmpty())
        window.openDroppedFiles({file});
}

bool applyArguments(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--max-output-mib"));
    if (at < 0)
        return true;
    // Stays false when no word follows the option, so a missing value is refused in the same way
    // as one that is not a number.
    bool ok = false;
    const qint64 mib = at + 1 < arguments.size() ? arguments.at(at + 1).toLongLong(&ok) : 0;
    // Past 8 TiB the byte count would no longer fit the sizes the engine's data objects use.
    if (!ok || mib <= 0 || mib > (qint64(1) << 23)) {
        qDebug().noquote().nospace() << "--max-output-mib needs a number of MiB from 1 to " << (qint64(1) << 23);
        return false;
    }
    // Shifting by 20 turns MiB into bytes: 512 becomes 536870912, and the largest accepted value,
    // 8388608, becomes 2^43. A refused value returns earlier and leaves the limit untouched.
    CryptContext::setOutputLimit(mib << 20);
    return true;
}

namespace {

// Hands back the pointer it was given, so that both createMainWindow overloads share the initial
// size; ownership passes through to their caller.
ZidIva *sized(ZidIva *window)
{
    window->resize(QSize(800, 450));
    return window;
}

} // namespace

// The application object must exist already, because Qt widgets cannot be constructed without one.
ZidIva *createMainWindow()
{
    return sized(new ZidIva);
}

ZidIva *createMainWindow(const QString &appDir)
{
    return sized(new ZidIva(appDir));
}

} // namespace Startup
