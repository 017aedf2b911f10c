#include "startup.h"
#include "testhome.h"
#include "zidiva.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <memory>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void applicationIdentity();
    void translationLookup_data();
    void translationLookup();
    void mainWindow();
};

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
    QTest::newRow("de_DE finds the language file") << QStringList{de} << QStringLiteral("de_DE") << de;
    QTest::newRow("de_DE prefers the country file") << QStringList{de, deDE} << QStringLiteral("de_DE") << deDE;
    QTest::newRow("de_DE falls back to the base name") << QStringList{base} << QStringLiteral("de_DE") << base;
    QTest::newRow("C finds the base name") << QStringList{de, base} << QStringLiteral("C") << base;
    QTest::newRow("file without suffix") << QStringList{QStringLiteral("velmora_de")} << QStringLiteral("de_DE")
                                         << QStringLiteral("velmora_de");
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
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("ts")));
    // The catalogue the build compiles; its contents do not matter here, only which file is taken.
    const QString catalogue = QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm");
    for (const QString &file : files)
        QVERIFY(QFile::copy(catalogue, work.path() + QStringLiteral("/ts/") + file));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QTranslator translator;
    const bool found = Startup::installTranslation(translator, locale);
    // filePath() is as found, relative to the working directory.
    const QString loadedPath =
        translator.filePath().isEmpty() ? QString() : QFileInfo(translator.filePath()).canonicalFilePath();
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(found, !loaded.isEmpty());
    if (loaded.isEmpty()) {
        QVERIFY(translator.isEmpty());
        QCOMPARE(translator.filePath(), QString());
    } else {
        QCOMPARE(loadedPath, QFileInfo(work.path() + QStringLiteral("/ts/") + loaded).canonicalFilePath());
    }
    // Installed whether or not a file was found.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
}

void TestStartup::mainWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    Startup::setApplicationIdentity();
    std::unique_ptr<ZidIva> window(Startup::createMainWindow(home.appDir()));
    QVERIFY(window);
    QVERIFY(!window->parent());
    QVERIFY(!window->isVisible());
    QCOMPARE(window->size(), QSize(800, 450));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(800, 450));
    QCOMPARE(window->windowHandle()->title(), QStringLiteral("untitled.txt - velmora"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
