/*
 * Checks what the program does between launch and its first window: which translation catalogues
 * it picks and from which folder, how it answers or rejects its command line, which file it opens,
 * and how the fresh window looks in English and German. Data-driven tests come in pairs: a _data()
 * slot fills a table, and the slot it is named after runs once for each row. A DialogAnswerer is
 * set up before each run and evaluated after it, so a stray dialog fails the run that raised it.
 * The working directory and the installed translators belong to the whole process, so tests that
 * change them restore them for the next one.
 */
#include "dialoganswerer.h"
#include "selftest.h"
#include "startup.h"
#include "testhome.h"
#include "zidiva.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <memory>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void applicationIdentity();
    void translationLookup_data();
    void translationLookup();
    void translationPlaces_data();
    void translationPlaces();
    void qtTranslation_data();
    void qtTranslation();
    void pluralForms_data();
    void pluralForms();
    void commandLine_data();
    void commandLine();
    void mainWindow();
    void commandLineErrors_data();
    void commandLineErrors();
    void opensTheFileNamed_data();
    void opensTheFileNamed();
    void germanWindow();
    void selfTestSwitch_data();
    void selfTestSwitch();

private:
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

// Qt Test calls this before each test slot and again before each data row, so every run gets a new
// guard and nothing carries over from the row before.
void TestStartup::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestStartup::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    // A failed check in cleanup() counts against the test or row that has just run, with the
    // collected report as its message.
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

// Name and version are process-wide and stay set after this test. Tests that depend on them, such
// as commandLine(), set them again so that they also work when run alone.
void TestStartup::applicationIdentity()
{
    Startup::setApplicationIdentity();
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("velmora"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("0.1"));
}

void TestStartup::translationLookup_data()
{
    QTest::addColumn<QStringList>("files"); // present under ts/ in the working directory
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("loaded"); // empty: nothing found

    const QString de = QStringLiteral("velmora_de.qm");
    const QString deDE = QStringLiteral("velmora_de_DE.qm");
    const QString base = QStringLiteral("velmora.qm");
    // Together the de_DE rows fix the order of preference: velmora_de_DE.qm wins over
    // velmora_de.qm, and velmora.qm is taken when it is the only one there.
    QTest::newRow("de_DE finds the language file") << QStringList{de} << QStringLiteral("de_DE") << de;
    QTest::newRow("de_DE prefers the country file") << QStringList{de, deDE} << QStringLiteral("de_DE") << deDE;
    QTest::newRow("de_DE falls back to the base name") << QStringList{base} << QStringLiteral("de_DE") << base;
    // The German file is present as well, so this row also shows that a locale without a language
    // does not pick up a foreign catalogue.
    QTest::newRow("C finds the base name") << QStringList{de, base} << QStringLiteral("C") << base;
    QTest::newRow("file without suffix") << QStringList{QStringLiteral("velmora_de")} << QStringLiteral("de_DE")
                                         << QStringLiteral("velmora_de");
    // A catalogue of another language must count as nothing found, not as a substitute.
    QTest::newRow("other language only") << QStringList{QStringLiteral("velmora_fr.qm")} << QStringLiteral("de_DE")
                                         << QString();
    QTest::newRow("nothing there") << QStringList() << QStringLiteral("de_DE") << QString();
}

void TestStartup::translationLookup()
{
    QFETCH(QStringList, files);
    QFETCH(QString, locale);
    QFETCH(QString, loaded);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    // QFile::copy() creates no folders, so ts has to exist before the loop below. In the row
    // without files it stays empty.
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("ts")));
    // The catalogue the build compiles; its contents do not matter here, only which file is taken.
    const QString catalogue = QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm");
    for (const QString &file : files)
        QVERIFY(QFile::copy(catalogue, work.path() + QStringLiteral("/ts/") + file));

    // The working directory is shared by the whole process. Left changed, it would point later
    // tests at a temporary folder that is deleted when this slot ends.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QTranslator translator;
    const bool found = Startup::installTranslation(translator, locale);
    // filePath() is as found, relative to the working directory.
    const QString loadedPath =
        translator.filePath().isEmpty() ? QString() : QFileInfo(translator.filePath()).canonicalFilePath();
    // The directory may change back only after loadedPath is computed, because canonicalFilePath()
    // resolves a relative path against the current directory and returns an empty string for a
    // file that is not there. It must also change back before the comparisons, since a failing one
    // leaves the slot at once.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(found, !loaded.isEmpty());
    if (loaded.isEmpty()) {
        // A failed lookup must leave the translator without messages and without a path, not with
        // remains of a file it tried.
        QVERIFY(translator.isEmpty());
        QCOMPARE(translator.filePath(), QString());
    } else {
        // Both sides are made canonical because the temporary folder may itself be reached through
        // a symbolic link, which would make equal files compare as different.
        QCOMPARE(loadedPath, QFileInfo(work.path() + QStringLiteral("/ts/") + loaded).canonicalFilePath());
    }
    // Installed whether or not a file was found.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
}

// Covers the order of folders, where translationLookup() covers the order of file names. The table
// is the full set of combinations of the two flags.
void TestStartup::translationPlaces_data()
{
    QTest::addColumn<bool>("inWorkingDir");
    QTest::addColumn<bool>("inAppDir");
    QTest::addColumn<QString>("loadedFrom"); // "work", "app" or empty

    QTest::newRow("working directory only") << true << false << QStringLiteral("work");
    QTest::newRow("started from elsewhere: the application folder") << false << true << QStringLiteral("app");
    QTest::newRow("both: the working directory first") << true << true << QStringLiteral("work");
    QTest::newRow("neither") << false << false << QString();
}

void TestStartup::translationPlaces()
{
    QFETCH(bool, inWorkingDir);
    QFETCH(bool, inAppDir);
    QFETCH(QString, loadedFrom);

    QTemporaryDir work;
    QTemporaryDir app;
    QVERIFY(work.isValid() && app.isValid());
    const QString catalogue = QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm");
    for (const QString &dir : {work.path(), app.path()}) {
        // Picks the flag that belongs to the folder at hand. For the row true, false only the work
        // folder gets a catalogue, and the app folder does not even have a ts folder.
        if (dir == work.path() ? inWorkingDir : inAppDir) {
            QVERIFY(QDir(dir).mkdir(QStringLiteral("ts")));
            QVERIFY(QFile::copy(catalogue, dir + QStringLiteral("/ts/velmora_de.qm")));
        }
    }

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QTranslator translator;
    const bool found = Startup::installTranslation(translator, QStringLiteral("de_DE"), app.path());
    const QString loadedPath = QFileInfo(translator.filePath()).canonicalFilePath();
    // The text has to be fetched while the translator is installed. translate() returns its source
    // text when no catalogue has an entry, which is why the row "neither" expects "&Open..."
    // unchanged.
    const QString open = QCoreApplication::translate("ZidIva", "&Open...");
    QVERIFY(QDir::setCurrent(previous));
    // removeTranslator() returns true only for a translator that was installed, so this also
    // checks that one without a catalogue was installed all the same.
    QVERIFY(QCoreApplication::removeTranslator(&translator));

    QCOMPARE(found, !loadedFrom.isEmpty());
    QCOMPARE(open, loadedFrom.isEmpty() ? QStringLiteral("&Open...") : QStringLiteral("Ö&ffnen..."));
    if (!loadedFrom.isEmpty()) {
        // Both folders hold identical copies, so the translated text cannot tell which one was
        // used; only the path can.
        const QString dir = loadedFrom == QLatin1String("work") ? work.path() : app.path();
        QCOMPARE(loadedPath, QFileInfo(dir + QStringLiteral("/ts/velmora_de.qm")).canonicalFilePath());
    }
}

void TestStartup::qtTranslation_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("expectedDir"); // where qtbase_de.qm is to come from

    const QString layout = QStringLiteral(VELMORA_TEST_LAYOUT);
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QTest::newRow("the application folder first") << layout << layout + QStringLiteral("/ts");
    // The folder does not exist, so the lookup has to go on to the translations folder of the Qt
    // installation.
    QTest::newRow("Qt's folder for a folder without it") << QStringLiteral("/nonexistent") << qtDir;
}

void TestStartup::qtTranslation()
{
    QFETCH(QString, appDir);
    QFETCH(QString, expectedDir);
    if (!QFileInfo::exists(expectedDir + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's German catalogue is not there");

    QTranslator translator;
    QVERIFY(Startup::installQtTranslation(translator, QStringLiteral("de_DE"), appDir));
    // Qt looks up the labels of its standard dialog buttons in this context, so these two strings
    // stand for what a message box would show.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    // The translator goes before the comparisons so that a failing one cannot leave German texts
    // installed; its filePath() can still be read afterwards.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    QCOMPARE(QFileInfo(translator.filePath()).canonicalFilePath(),
             QFileInfo(expectedDir + QStringLiteral("/qtbase_de.qm")).canonicalFilePath());
    QCOMPARE(cancel, QStringLiteral("Abbrechen"));
    QCOMPARE(yes, QStringLiteral("&Ja"));
}

void TestStartup::pluralForms_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    const QString en = QStringLiteral("C"), de = QStringLiteral("de_DE");
    const QString keys = QStringLiteral("%n keys"), deleted = QStringLiteral("Deleted %n keys."),
                  days = QStringLiteral("expires in %n days");
    // The source text has only the plural wording. Without the English catalogue a count of 1
    // would give "1 keys"; with it the singular form is chosen and %n replaced, giving "1 key".
    QTest::newRow("English, one key") << en << "KeyList" << keys << 1 << QStringLiteral("1 key");
    QTest::newRow("English, two keys") << en << "KeyList" << keys << 2 << QStringLiteral("2 keys");
    QTest::newRow("English, one deleted") << en << "ZidIva" << deleted << 1 << QStringLiteral("Deleted 1 key.");
    QTest::newRow("English, one day") << en << "KeyList" << days << 1 << QStringLiteral("expires in 1 day");
    QTest::newRow("German, one day") << de << "KeyList" << days << 1 << QStringLiteral("l\u00e4uft in 1 Tag ab");
    // Differs from the row before in the noun, "Tag" against "Tagen", so a catalogue that used one
    // form for both counts would fail one of the two.
    QTest::newRow("German, ten days") << de << "KeyList" << days << 10 << QStringLiteral("l\u00e4uft in 10 Tagen ab");
    QTest::newRow("German, none deleted")
        << de << "ZidIva" << deleted << 0 << QStringLiteral("0 Schl\u00fcssel gel\u00f6scht.");
}

// Counts take the plural form of the language, English included, which has a catalogue of
// its plural forms only.
void TestStartup::pluralForms()
{
    QFETCH(QString, locale);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QTranslator translator;
    // The result is not checked here: if no catalogue were loaded, the comparison of the text at
    // the end would show it.
    Startup::installTranslation(translator, locale, QStringLiteral(VELMORA_TEST_LAYOUT));
    // The count both selects the plural form and replaces %n. The temporary byte arrays live until
    // the end of this statement, long enough for the pointers passed to translate().
    const QString text =
        QCoreApplication::translate(context.toLatin1().constData(), source.toLatin1().constData(), nullptr, count);
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    QCOMPARE(text, expected);
}

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reply"); // empty: the program starts; else a part of what it prints

    const QString program = QStringLiteral("velmora");
    QTest::newRow("no arguments") << QStringList{program} << QString();
    QTest::newRow("debug switch") << QStringList{program, QStringLiteral("-d")} << QString();
    // commandLineReply() stays silent about options it does not know; reporting them is the task
    // of commandLineError(), tested in commandLineErrors().
    QTest::newRow("unknown options are left alone")
        << QStringList{program, QStringLiteral("--no-such-option"), QStringLiteral("-d"), QStringLiteral("-x")}
        << QString();
    QTest::newRow("a file name") << QStringList{program, QStringLiteral("letter.txt")} << QString();
    QTest::newRow("version") << QStringList{program, QStringLiteral("--version")} << QStringLiteral("velmora 0.1\n");
    QTest::newRow("help") << QStringList{program, QStringLiteral("--help")} << QStringLiteral("-d ");
    QTest::newRow("help with Qt's options has ours too")
        << QStringList{program, QStringLiteral("--help-all")} << QStringLiteral("--max-output-mib <MiB>");
    QTest::newRow("help with Qt's options")
        << QStringList{program, QStringLiteral("--help-all")} << QStringLiteral("--platform <platformName[:options]>");
    // An unknown option ahead of it must not keep the help from being printed.
    QTest::newRow("help among unknown options")
        << QStringList{program, QStringLiteral("--no-such-option"), QStringLiteral("-h")} << QStringLiteral("-d ");
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reply);
    Startup::setApplicationIdentity();
    const QString got = Startup::commandLineReply(arguments);
    if (reply.isEmpty()) {
        QCOMPARE(got, QString());
    } else {
        QVERIFY2(got.contains(reply), qPrintable(got));
        // Only the help rows expect a text that begins with a dash. For them the whole help is
        // checked a little further, while the version row, expecting "velmora 0.1", skips this.
        if (reply.startsWith(QLatin1Char('-'))) {
            QVERIFY2(got.contains(QLatin1String("--version")) && got.contains(QLatin1String("OpenPGP")),
                     qPrintable(got));
        }
        // Qt's options only where asked for.
        QCOMPARE(got.contains(QLatin1String("--platform")), arguments.contains(QLatin1String("--help-all")));
    }
}

void TestStartup::mainWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    Startup::setApplicationIdentity();
    // The caller owns the window. The check below that it has no parent matters for this: a parent
    // would delete it a second time.
    std::unique_ptr<ZidIva> window(Startup::createMainWindow(home.appDir()));
    QVERIFY(window);
    QVERIFY(!window->parent());
    // createMainWindow() leaves showing the window to its caller.
    QVERIFY(!window->isVisible());
    QCOMPARE(window->size(), QSize(800, 450));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Checked again after showing, because a layout whose minimum size exceeds 800 by 450 would
    // enlarge the window only then.
    QCOMPARE(window->size(), QSize(800, 450));
    // The native window exists only once the widget has been shown. Its title is the one
    // displayed, with the [*] placeholder of windowTitle() already resolved.
    QCOMPARE(window->windowHandle()->title(), QStringLiteral("untitled.txt - velmora"));
}

namespace {

// The texts of a window in a fixed order, shortcuts apart.
void windowTexts(const QString &appDir, QStringList *texts, QStringList *shortcuts)
{
    // A new window is built for each call, so its texts come from the translators installed at
    // that moment. The order of the lists depends only on the window's structure, which lets
    // germanWindow() pair entries by index.
    ZidIva window(appDir);
    texts->append(window.windowTitle());
    texts->append(window.statusBar()->currentMessage());
    for (QDockWidget *dock : window.findChildren<QDockWidget *>())
        texts->append(dock->windowTitle());
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        texts->append(bar->windowTitle());
    for (QAction *action : window.menuBar()->actions())
        texts->append(action->text());
    for (QAction *action : window.findChildren<QAction *>()) {
        // Actions without an object name are left out of both lists.
        if (action->objectName().isEmpty())
            continue;
        texts->append(action->text());
        texts->append(action->statusTip());
        // toString() gives the portable, untranslated form, so a difference between two runs means
        // a different key and not merely a translated key name.
        shortcuts->append(action->shortcut().toString());
    }
    for (QPushButton *button : window.findChildren<QPushButton *>())
        texts->append(button->text());
}

} // namespace

// Every text a person reads in the window comes out German; shortcuts stay as they are.
void TestStartup::germanWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    QStringList english, englishShortcuts;
    // The English texts are collected first, before the translator is installed.
    windowTexts(home.appDir(), &english, &englishShortcuts);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QStringList german, germanShortcuts;
    windowTexts(home.appDir(), &german, &germanShortcuts);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(germanShortcuts, englishShortcuts);
    // The loop below pairs the lists by position, so unequal lengths would compare unrelated texts
    // or run past the end.
    QCOMPARE(german.size(), english.size());
    // Keeps the test from passing on nearly empty lists, for example if the actions lost their
    // object names.
    QVERIFY(english.size() > 30);
    for (int i = 0; i < english.size(); ++i) {
        // An action without a status tip, for instance, has nothing to translate.
        if (english.at(i).isEmpty())
            continue;
        // Being different is all that is asked, so a new text whose German wording equals the
        // English one fails here even when it is translated. The message names the English text
        // concerned.
        QVERIFY2(german.at(i) != english.at(i), qPrintable(english.at(i)));
    }
}

void TestStartup::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // a part of it; empty: none

    const QString program = QStringLiteral("velmora");
    QTest::newRow("none") << QStringList{program} << QString();
    QTest::newRow("debug switch and a file")
        << QStringList{program, QStringLiteral("-d"), QStringLiteral("letter.txt")} << QString();
    // Some of these options take a value as a separate argument. If "offscreen" and "10x10" were
    // taken for file names, the row would fail with the error for more than one file.
    QTest::newRow("Qt's options") << QStringList{program,
                                                 QStringLiteral("-platform"),
                                                 QStringLiteral("offscreen"),
                                                 QStringLiteral("-reverse"),
                                                 QStringLiteral("--style=fusion"),
                                                 QStringLiteral("-qwindowgeometry"),
                                                 QStringLiteral("10x10")}
                                  << QString();
    QTest::newRow("output limit") << QStringList{program, QStringLiteral("--max-output-mib"), QStringLiteral("5")}
                                  << QString();
    QTest::newRow("self-test") << QStringList{program, QStringLiteral("--self-test"), QStringLiteral("key.asc")}
                               << QString();
    // The option is named without its dashes in the message, for long and short options alike.
    QTest::newRow("unknown long option") << QStringList{program, QStringLiteral("--bogus")}
                                         << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("unknown short option")
        << QStringList{program, QStringLiteral("-x")} << QStringLiteral("Unknown option 'x'");
    QTest::newRow("two files") << QStringList{program, QStringLiteral("a"), QStringLiteral("b")}
                               << QStringLiteral("Only one file");
}

void TestStartup::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const QString got = Startup::commandLineError(arguments);
    // An accepted command line must give exactly an empty string; for a rejected one a part of the
    // message is enough, so the rest of its wording may change.
    if (error.isEmpty())
        QCOMPARE(got, QString());
    else
        QVERIFY2(got.contains(error), qPrintable(got));
}

void TestStartup::opensTheFileNamed_data()
{
    QTest::addColumn<bool>("keyFile");
    QTest::newRow("a text") << false;
    // What a desktop hands over for application/pgp-keys.
    QTest::newRow("a key file") << true;
}

void TestStartup::opensTheFileNamed()
{
    QFETCH(bool, keyFile);
    TestHome home;
    QVERIFY(home.isValid());
    // Spaces and umlauts in both names check that the path survives unharmed from the argument to
    // the opened file.
    const QString file = home.appDir() + (keyFile ? QStringLiteral("/Schlüssel von Carol.asc")
                                                  : QStringLiteral("/Brief für Jürgen.txt"));
    // The text is written as UTF-8 bytes, \xc3\xbc being the letter ü, and has to come back in the
    // editor as "Dear Jürgen".
    QVERIFY(TestHome::writeFile(file, keyFile ? TestHome::readData(TestKeys::carolFile)
                                              : QByteArray("Dear J\xc3\xbcrgen\n")));
    Startup::setApplicationIdentity();
    std::unique_ptr<ZidIva> window(Startup::createMainWindow(home.appDir()));
    DialogAnswerer answerer;
    // The list has the shape of a full command line, so the program name and the -d switch must
    // both be passed over to reach the file.
    Startup::openCommandLineFile(*window, {QStringLiteral("velmora"), QStringLiteral("-d"), file});
    if (keyFile) {
        // The keyring is polled for up to 30 seconds while events are processed, so the import
        // need not have finished when the call above returns.
        QTRY_VERIFY_WITH_TIMEOUT(home.keyIds().contains(TestKeys::carol), 30000);
        // A key file goes into the keyring and must not also appear as text in the editor.
        QCOMPARE(window->editor()->toPlainText(), QString());
    } else {
        QTRY_COMPARE(window->editor()->toPlainText(), QStringLiteral("Dear Jürgen\n"));
        // windowTitle() returns the title as it was set, with the [*] that marks where Qt shows
        // the modified sign.
        QCOMPARE(window->windowTitle(), QStringLiteral("Brief für Jürgen.txt[*] - velmora"));
    }
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
}

void TestStartup::selfTestSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("keyFile");

    const QString program = QStringLiteral("velmora");
    const QString file = QStringLiteral("key.asc");
    const QString selfTest = QStringLiteral("--self-test");
    // The only row that yields a file: exactly three arguments, with the switch second and the
    // file third.
    QTest::newRow("switch and file") << QStringList{program, selfTest, file} << file;
    // Anything else starts the program as usual: the self-test is never reached by a near miss.
    QTest::newRow("no arguments") << QStringList{program} << QString();
    QTest::newRow("switch alone") << QStringList{program, selfTest} << QString();
    QTest::newRow("one argument more") << QStringList{program, selfTest, file, QStringLiteral("-d")} << QString();
    QTest::newRow("file first") << QStringList{program, file, selfTest} << QString();
    // Here switch and file form a single argument, "--self-test=key.asc", which does not count as
    // the switch.
    QTest::newRow("with an equals sign") << QStringList{program, selfTest + QLatin1Char('=') + file} << QString();
    QTest::newRow("one dash") << QStringList{program, QStringLiteral("-self-test"), file} << QString();
    QTest::newRow("a prefix") << QStringList{program, QStringLiteral("--self"), file} << QString();
}

void TestStartup::selfTestSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, keyFile);
    // An empty result means that no self-test was asked for.
    QCOMPARE(SelfTest::keyFileFrom(arguments), keyFile);
    // Not offered in the help either.
    QVERIFY(!Startup::commandLineReply({QStringLiteral("velmora"), QStringLiteral("--help")})
                 .contains(QLatin1String("self-test")));
}

// The main function made here creates the application object that widgets need before any slot
// runs. The include after it is required because a class with Q_OBJECT is defined in a source
// file, not in a header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
