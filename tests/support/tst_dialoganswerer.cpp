#include "dialoganswerer.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

// The answerer is what keeps a test from hanging on a dialog nobody expected.
class TestDialogAnswerer : public QObject
{
    Q_OBJECT

private slots:
    void unexpectedDialogIsClosedAndNamed_data();
    void unexpectedDialogIsClosedAndNamed();
};

void TestDialogAnswerer::unexpectedDialogIsClosedAndNamed_data()
{
    QTest::addColumn<bool>("withHandler"); // one that leaves the box open
    QTest::newRow("no handler left") << false;
    QTest::newRow("box stays open after its handler") << true;
}

void TestDialogAnswerer::unexpectedDialogIsClosedAndNamed()
{
    QFETCH(bool, withHandler);
    DialogAnswerer outer;
    DialogAnswerer inner;
    if (withHandler)
        inner.enqueue([](QWidget *) {});

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Surprise"), QStringLiteral("Nobody asked for this."),
                    QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    QTest::ignoreMessage(QtWarningMsg, "closing an unexpected QMessageBox \"Surprise\": Nobody asked for this.");
    box.exec();

    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(inner.unexpected().size(), 1);
    // The one made in init() hears of it too, and cleanup() can name it.
    QCOMPARE(outer.unexpected().size(), 1);
    QCOMPARE(outer.unexpectedReport(), QStringLiteral("unexpected QMessageBox \"Surprise\": Nobody asked for this."));
}

QTEST_MAIN(TestDialogAnswerer)
#include "tst_dialoganswerer.moc"
