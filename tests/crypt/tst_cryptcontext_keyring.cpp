/*
 * Checks listing, import and deletion of keys through CryptContext on a real keyring. The tests
 * fill a TestHome with key files, make a context on its application folder and run the operation.
 * The result is then read back with home.keyIds(), apart from the context, so a mistake in
 * listKeys() cannot hide one in importKey() or deleteKeys(). describe() and line() bring listed
 * and expected keys into the same text form, and the guard catches dialogs that no test expects.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "testhome.h"

#include <QtTest>

#include <memory>

namespace {

// One listed key as "id|name|email|secret", to compare whole listings at once.
QStringList describe(const QList<KeyInfo> &keys)
{
    QStringList lines;
    for (const KeyInfo &key : keys)
        lines << QStringList{key.keyId, key.name, key.email, QString::number(key.hasSecretKey)}.join(QLatin1Char('|'));
    return lines;
}

QString line(const QString &id, const char *name, const char *email, int secret)
{
    return QStringList{id, QString::fromUtf8(name), QString::fromUtf8(email), QString::number(secret)}.join(
        QLatin1Char('|'));
}

// Compared with the whole message, so the space at the end belongs to it.
const char missingEngineLine[] = "[Error] Source:  GPGME  String:  Invalid crypto engine ";

} // namespace

class TestCryptContextKeyring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listKeys_data();
    void listKeys();
    void importKey_data();
    void importKey();
    void deleteKeys_data();
    void deleteKeys();
    void withoutEngine();

private:
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestCryptContextKeyring::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestCryptContextKeyring::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestCryptContextKeyring::listKeys_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected"); // in import order; the engine's order is checked apart

    QTest::newRow("empty keyring") << QStringList() << QStringList();
    // Carol comes as a public key and Alice with her secret one, so the last field must be 0 and
    // then 1.
    QTest::newRow("one of two with secret key")
        << QStringList{TestKeys::carolFile, TestKeys::aliceFile}
        << QStringList{line(TestKeys::carol, "Carol Example", "carol@example.org", 0),
                       line(TestKeys::alice, "Alice Example", "alice@example.org", 1)};
    QTest::newRow("non-ASCII user id") << QStringList{TestKeys::juergenFile}
                                       << QStringList{
                                              line(TestKeys::juergen, "Jürgen Müller", "juergen@example.org", 0)};
    // GPGME splits the user id "<b>Mallory</b> <mallory@example.org>" at its first "<".
    QTest::newRow("HTML-like user id") << QStringList{TestKeys::malloryFile}
                                       << QStringList{line(TestKeys::mallory, "Mallory", "b", 1)};
}

void TestCryptContextKeyring::listKeys()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys(files));
    CryptContext ctx(home.appDir());

    const QList<KeyInfo> keys = ctx.listKeys();
    QCOMPARE(describe(keys), expected);
    QStringList ids;
    for (const KeyInfo &key : keys)
        ids << key.keyId;
    // keyIds(false) gives the order of the engine itself, which the context must keep and not sort
    // anew.
    QCOMPARE(ids, home.keyIds(false));
    // The first listing started the agent; now the secret parts come from its list of keys,
    // matched by keygrip. Rows after the first keyring with keys meet keygrips known from it, and
    // keys new to them.
    QCOMPARE(describe(ctx.listKeys()), expected);
}

// The keyring holds Bob with his secret key before each row, so the lists after it show both what
// came in and that Bob was left alone.
void TestCryptContextKeyring::importKey_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("publicAfter");
    QTest::addColumn<QStringList>("secretAfter");

    QTest::newRow("public key file") << TestHome::readData(TestKeys::carolFile)
                                     << QStringList{TestKeys::bob, TestKeys::carol} << QStringList{TestKeys::bob};
    QTest::newRow("secret key file") << TestHome::readData(TestKeys::aliceFile)
                                     << QStringList{TestKeys::bob, TestKeys::alice}
                                     << QStringList{TestKeys::bob, TestKeys::alice};
    // The armor header is right but the body is not, so nothing may be added and nothing lost.
    QTest::newRow("garbage") << QByteArray("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nnot a key\n")
                             << QStringList{TestKeys::bob} << QStringList{TestKeys::bob};
    QTest::newRow("empty") << QByteArray() << QStringList{TestKeys::bob} << QStringList{TestKeys::bob};
}

void TestCryptContextKeyring::importKey()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, publicAfter);
    QFETCH(QStringList, secretAfter);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    CryptContext ctx(home.appDir());

    ctx.importKey(data);
    // false asks for public keys and true for secret ones. Importing Carol must change the first
    // list only, importing Alice both.
    QCOMPARE(home.keyIds(false), publicAfter);
    QCOMPARE(home.keyIds(true), secretAfter);
    QCOMPARE(ctx.listKeys().size(), publicAfter.size());
}

void TestCryptContextKeyring::deleteKeys_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("publicAfter");
    QTest::addColumn<QStringList>("secretAfter");

    // The keys in import order. Alice and Bob have secret keys and Carol has none, which is why
    // she is missing from the secret lists.
    const QStringList all{TestKeys::alice, TestKeys::bob, TestKeys::carol};
    // An empty selection must delete nothing; it is not to be read as no filter.
    QTest::newRow("empty list") << QStringList() << all << QStringList{TestKeys::alice, TestKeys::bob};
    QTest::newRow("key with secret key") << QStringList{TestKeys::alice} << QStringList{TestKeys::bob, TestKeys::carol}
                                         << QStringList{TestKeys::bob};
    QTest::newRow("public only key") << QStringList{TestKeys::carol} << QStringList{TestKeys::alice, TestKeys::bob}
                                     << QStringList{TestKeys::alice, TestKeys::bob};
    // The second carol is stale by then; bob after it must still go.
    QTest::newRow("stale id, then the next") << QStringList{TestKeys::carol, TestKeys::carol, TestKeys::bob}
                                             << QStringList{TestKeys::alice} << QStringList{TestKeys::alice};
    // Jürgen was not imported, so there is nothing to delete for him; that must not keep Alice
    // behind him from being deleted.
    QTest::newRow("id never in the keyring")
        << QStringList{TestKeys::juergen, TestKeys::alice} << QStringList{TestKeys::bob, TestKeys::carol}
        << QStringList{TestKeys::bob};
    QTest::newRow("all") << all << QStringList() << QStringList();
}

void TestCryptContextKeyring::deleteKeys()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, publicAfter);
    QFETCH(QStringList, secretAfter);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::bobFile, TestKeys::carolFile}));
    CryptContext ctx(home.appDir());

    ctx.deleteKeys(ids);
    QCOMPARE(home.keyIds(false), publicAfter);
    QCOMPARE(home.keyIds(true), secretAfter);
    QStringList listed;
    for (const KeyInfo &key : ctx.listKeys())
        listed << key.keyId;
    QCOMPARE(listed, publicAfter);
}

void TestCryptContextKeyring::withoutEngine()
{
    TestHome home(TestHome::Options{QString(), false, true, true});
    QVERIFY(home.isValid());
    // The import works though the application folder has no engine, so TestHome does not depend on
    // that folder for it, and the keyring has something to lose.
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    // ignoreMessage() has to come before the call that logs, and the test fails if the message
    // does not arrive. This makes each one a check and not just a filter.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^engine not found")));
    CryptContext ctx(home.appDir());

    QTest::ignoreMessage(QtDebugMsg, missingEngineLine);
    QVERIFY(ctx.listKeys().isEmpty());
    QTest::ignoreMessage(QtDebugMsg, missingEngineLine);
    ctx.importKey(TestHome::readData(TestKeys::carolFile));
    QTest::ignoreMessage(QtDebugMsg, missingEngineLine);
    ctx.deleteKeys({TestKeys::alice});

    // Neither Carol's import nor Alice's deletion may take effect, so the keyring must be as it
    // was.
    QCOMPARE(home.keyIds(false), QStringList{TestKeys::alice});
    QCOMPARE(home.keyIds(true), QStringList{TestKeys::alice});
}

QTEST_MAIN(TestCryptContextKeyring)
#include "tst_cryptcontext_keyring.moc"
