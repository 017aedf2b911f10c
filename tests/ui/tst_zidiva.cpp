#include "testhome.h"
#include "zidiva.h"

#include <QStatusBar>
#include <QtTest>

class TestZidIva : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("velmora")); }
    void titleAndStatus();
};

void TestZidIva::titleAndStatus()
{
    TestHome home;
    QVERIFY(home.isValid());
    ZidIva window(home.appDir());
    QCOMPARE(window.windowTitle(), QStringLiteral("untitled.txt[*] - velmora"));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

QTEST_MAIN(TestZidIva)
#include "tst_zidiva.moc"
