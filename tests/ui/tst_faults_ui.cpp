// The window faced with a broken setting or hostile input: it starts, refuses cleanly and
// keeps the user's text.
#include "dialoganswerer.h"
#include "testhome.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

// Each test builds its own TestHome and window, so a fault put into one cannot reach the next. The
// guard lives from init() to cleanup() around the test; the answers a test plans itself go to a
// second, local answerer, whose record of seen dialogs is then checked for number, title and text.
class TestFaultsUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void brokenSetting_data();
    void brokenSetting();
    void openUnreadable_data();
    void openUnreadable();

private:
    // Finds by object name, not by menu text, in the window's whole tree of children.
    static QAction *action(ZidIva &window, const char *name)
    {
        return window.findChild<QAction *>(QLatin1String(name));
    }
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestFaultsUi::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestFaultsUi::cleanup()
{
    // finish() runs ahead of the check, so the guard is dealt with even when the check fails.
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestFaultsUi::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
}

void TestFaultsUi::brokenSetting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("engine missing") << QStringLiteral("no engine");
    QTest::newRow("keyring is a plain file") << QStringLiteral("keyring file");
    QTest::newRow("keyring cannot be created") << QStringLiteral("keyring uncreatable");
}

void TestFaultsUi::brokenSetting()
{
    QFETCH(QString, kind);
    TestHome::Options options;
    // Each row breaks one thing. Only the engine row leaves the engine out, and it asks for the
    // key database; the two keyring rows have the engine but no database, and breakKeyring() then
    // sets the fault before the window is made.
    options.withEngine = kind != QLatin1String("no engine");
    options.withKeydb = kind == QLatin1String("no engine");
    TestHome home(options);
    QVERIFY(home.isValid());
    if (kind == QLatin1String("keyring file"))
        QVERIFY(home.breakKeyring(TestHome::KeyringFault::PlainFile));
    else if (kind == QLatin1String("keyring uncreatable"))
        QVERIFY(home.breakKeyring(TestHome::KeyringFault::Uncreatable));

    ZidIva window(home.appDir());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(waitForIdle(&window));
    auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(edit && list);
    QCOMPARE(list->count(), 0);

    const QString text = QStringLiteral("Text that must survive every refusal.\n");
    edit->setPlainText(text);

    // The answers are used in order: the first goes to the encryption, the second to the
    // decryption. The import gets none, as it must come back from plain text without opening a
    // box; the count of two below confirms that.
    DialogAnswerer answerer;
    // No key can be ticked, so encryption stops at the first box; decryption names the engine's error.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    action(window, "encryptAct")->trigger();
    // The text is compared only once the window is idle again, so a late change by the command
    // would be seen as well.
    QVERIFY(waitForIdle(&window));
    QCOMPARE(edit->toPlainText(), text);
    action(window, "decryptAct")->trigger();
    QVERIFY(waitForIdle(&window));
    QCOMPARE(edit->toPlainText(), text);
    action(window, "importFromEditAct")->trigger();
    QVERIFY(waitForIdle(&window));
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(list->count(), 0);

    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("No Key Selected"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Error decrypting:"));
    QVERIFY(!answerer.seen().at(1).text.isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
    edit->document()->setModified(false);
}

void TestFaultsUi::openUnreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("missing file") << QStringLiteral("missing");
}

void TestFaultsUi::openUnreadable()
{
    QFETCH(QString, kind);
    TestHome home;
    QVERIFY(home.isValid());
    const QString path = home.appDir() + QStringLiteral("/notes.txt");

    ZidIva window(home.appDir());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(waitForIdle(&window));
    auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
    QVERIFY(edit);
    // Taken before the attempt: a failed open must leave the title as it was, not show the chosen
    // name.
    const QString title = window.windowTitle();

    // The file dialog itself hands out no directory and no missing file; the path goes
    // bad after it was chosen, as when another program removes the file meanwhile.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    DialogAnswerer answerer;
    // chooseFile() has to run first, while the file is still there. Both rows then remove it; the
    // directory row puts a folder under the same name, so the open meets something that exists but
    // is not a file.
    answerer.enqueue([path, kind](QWidget *w) {
        DialogAnswerer::chooseFile(path)(w);
        QFile::remove(path);
        if (kind == QLatin1String("directory"))
            QDir().mkdir(path);
    });
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    action(window, "openAct")->trigger();

    QCOMPARE(edit->toPlainText(), QString());
    QCOMPARE(window.windowTitle(), title);
    // Exactly the file dialog and then one message box, which has to name the path.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).className, QStringLiteral("QFileDialog"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Application"));
    QVERIFY2(answerer.seen().at(1).text.contains(path), qPrintable(answerer.seen().at(1).text));
    QVERIFY(answerer.unexpected().isEmpty());
}

QTEST_MAIN(TestFaultsUi)
#include "tst_faults_ui.moc"
