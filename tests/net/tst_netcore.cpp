/*
 * Runs key lookup, import, refresh and publishing against key servers and Web Key Directories that
 * LocalServers provides on this machine, and skips everything when it cannot. The test keys are
 * made once in the source keyring; init() starts new servers for each row and publishes some of
 * those keys on them. A test then builds a user's keyring, wraps it in RunOptions and calls the
 * velmora functions. Results are judged by the returned value, by the servers' list of requests
 * and by what gpg itself lists in the keyring. Tests that change server behaviour must do so
 * before the call they examine.
 */
#include "cryptcore.h"
#include "cryptnet.h"
#include "localservers.h"
#include "resettingdaemon.h"
#include "testhome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

using velmora::FoundKey;

namespace {

// Builds the options for one keyring. Only the address of cancel is stored, so the Cancellation
// must outlive each operation run with these options; without one the test has no means to stop
// the run.
velmora::RunOptions optionsFor(const TestHome &home, velmora::Cancellation *cancel = nullptr)
{
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    options.cancel = cancel;
    return options;
}

// Returns the fingerprints of primary keys as gpg lists them, so a test can check the keyring
// without relying on the functions under test. Subkeys have fpr lines as well, which is why only
// the first one after a pub or sec line counts: pub, fpr A, uid, sub, fpr B gives just A. The
// fingerprint is the tenth field, index 9. With secret set, only keys with a secret part are
// listed.
QStringList fingerprints(const TestHome &home, bool secret = false)
{
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), secret ? QStringLiteral("-K") : QStringLiteral("-k")}, QByteArray(),
             &out);
    QStringList fprs;
    bool wantFpr = false;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("pub:") || line.startsWith("sec:"))
            wantFpr = true;
        else if (line.startsWith("fpr:") && wantFpr) {
            fprs.append(QString::fromLatin1(line.split(':').value(9)));
            wantFpr = false;
        }
    }
    return fprs;
}

// Keeps the order of the result. Where the servers may answer in any order, the callers sort both
// sides before comparing.
QStringList fingerprintsOf(const QList<FoundKey> &keys)
{
    QStringList fprs;
    for (const FoundKey &key : keys)
        fprs.append(key.fingerprint);
    return fprs;
}

} // namespace

// initTestCase() runs once, while init() and cleanup() run around every row. The source keyring
// thus lives through all tests and the servers for one row only.
class TestNetCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultKeyServer();
    void keyServerSetting();
    void wkdHit_data();
    void wkdHit();
    void wkdMissTwoKeysOneChosen();
    void wkdKeyWithoutAddress();
    void serverSendsMore_data();
    void serverSendsMore();
    void refresh_data();
    void refresh();
    void refreshMany();
    void publish();
    void faults_data();
    void faults();
    void cancel_data();
    void cancel();
    void dirmngrThatResets_data();
    void dirmngrThatResets();

private:
    QByteArray exported(const QString &fpr, bool secret = false) const;
    // A fresh keyring pointed at the servers, holding what an earlier step imported.
    std::unique_ptr<TestHome> userHome() const;

    // Holds the secret keys of everybody on the servers. It is never the keyring under test, so
    // keys can only reach a user's home through a server or an explicit import.
    std::unique_ptr<TestHome> source;
    std::unique_ptr<LocalServers> servers;
    // Fingerprints of 40 hex digits, filled by initTestCase(). The data functions may use them
    // because Qt Test calls those afterwards.
    QString alice, nina, bobOne, bobTwo, eve, stranger;
};

void TestNetCore::initTestCase()
{
    // A skip at this point skips all tests of the class, so none of them runs without the local
    // servers.
    if (!LocalServers::skipReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no private network namespace: ") + LocalServers::skipReason()));
    source = std::make_unique<TestHome>();
    QVERIFY(source->isValid());
    alice = makeTestKey(*source, QStringLiteral("Alice <alice@example.org>"));
    nina = makeTestKey(*source, QStringLiteral("Nina <nina@example.net>"));
    // Both Bobs share one address and neither is put into the WKD, so a lookup of that address
    // misses there and finds two keys on the key server.
    bobOne = makeTestKey(*source, QStringLiteral("Bob One <bob@example.org>"));
    bobTwo = makeTestKey(*source, QStringLiteral("Bob Two <bob@example.org>"));
    eve = makeTestKey(*source, QStringLiteral("Eve <eve@example.org>"));
    stranger = makeTestKey(*source, QStringLiteral("Stranger <stranger@example.com>"));
    // Catches a key that could not be made, which would otherwise surface later as a puzzling
    // lookup failure.
    for (const QString &fpr : {alice, nina, bobOne, bobTwo, eve, stranger})
        QCOMPARE(fpr.size(), 40);
}

// New servers for each row mean that the request list, the mode, the extra key and the published
// keys of one case cannot affect the next.
void TestNetCore::init()
{
    servers = std::make_unique<LocalServers>();
    QVERIFY(servers->start());
    servers->putWkdKey(QStringLiteral("alice@example.org"), exported(alice));
    servers->putWkdKey(QStringLiteral("nina@example.net"), exported(nina));
    // Served for an address its key does not carry.
    servers->putWkdKey(QStringLiteral("mallet@example.org"), exported(eve));
    // Alice is on the key server as well as in the WKD, so a lookup that finds her in the WKD
    // shows whether the key server is left alone. Nina, Eve and the stranger are not on it.
    for (const QString &fpr : {alice, bobOne, bobTwo})
        QVERIFY(servers->putHkpKey(*source, fpr));
}

void TestNetCore::cleanup()
{
    // Ends the servers of this row at once. The source keyring stays, as making its keys again for
    // every row would cost time.
    servers.reset();
}

QByteArray TestNetCore::exported(const QString &fpr, bool secret) const
{
    QByteArray out;
    source->gpg(
        {QStringLiteral("--armor"), secret ? QStringLiteral("--export-secret-keys") : QStringLiteral("--export"), fpr},
        QByteArray(), &out);
    return out;
}

// Returns null when the home or its network configuration could not be made, so each caller checks
// the pointer before using it.
std::unique_ptr<TestHome> TestNetCore::userHome() const
{
    auto home = std::make_unique<TestHome>();
    if (!home->isValid() || !LocalServers::configure(home->homeDir()))
        return nullptr;
    return home;
}

// The default key server is written only where there is no dirmngr.conf yet. Once the user's own
// file exists without a keyserver line, it is left as it is and keyServer() returns an empty
// string rather than the default.
void TestNetCore::defaultKeyServer()
{
    TestHome home;
    velmora::prepareNetworkConfig(home.homeDir());
    QCOMPARE(TestHome::readFile(home.homeDir() + QStringLiteral("/dirmngr.conf")),
             QByteArray("keyserver hkps://keys.openpgp.org\n"));
    QCOMPARE(velmora::keyServer(home.homeDir()), QStringLiteral("hkps://keys.openpgp.org"));
    // The user's own file stays as it is.
    QVERIFY(TestHome::writeFile(home.homeDir() + QStringLiteral("/dirmngr.conf"), "standard-resolver\n"));
    velmora::prepareNetworkConfig(home.homeDir());
    QCOMPARE(TestHome::readFile(home.homeDir() + QStringLiteral("/dirmngr.conf")), QByteArray("standard-resolver\n"));
    QCOMPARE(velmora::keyServer(home.homeDir()), QString());
}

void TestNetCore::keyServerSetting()
{
    TestHome home;
    const QString conf = home.homeDir() + QStringLiteral("/dirmngr.conf");
    // The file has the old key server in the middle and no line break at its end. The new setting
    // must therefore take out the old line, keep the other two, and complete the last line before
    // adding its own; otherwise it would be glued to "connect-timeout 5".
    QVERIFY(TestHome::writeFile(conf, "standard-resolver\nkeyserver hkp://old.example.org\nconnect-timeout 5"));
    // The blanks around the address must not reach the file, as the comparison below shows.
    QVERIFY(velmora::setKeyServer(home.homeDir(), QStringLiteral(" hkps://keys.example.org ")));
    QCOMPARE(TestHome::readFile(conf),
             QByteArray("standard-resolver\nconnect-timeout 5\nkeyserver hkps://keys.example.org\n"));
    QCOMPARE(velmora::keyServer(home.homeDir()), QStringLiteral("hkps://keys.example.org"));
    // A line break would add a line of its own choosing.
    QVERIFY(!velmora::setKeyServer(home.homeDir(), QStringLiteral("hkp://a.example.org\nhonor-http-proxy")));
    // A refused address leaves the previous setting in force.
    QCOMPARE(velmora::keyServer(home.homeDir()), QStringLiteral("hkps://keys.example.org"));
}

// One row for each way of finding a Web Key Directory: on the openpgpkey subdomain of the
// address's domain, or on the domain itself. The host column says which machine must have received
// the request.
void TestNetCore::wkdHit_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::newRow("advanced") << QStringLiteral("alice@example.org") << QStringLiteral("openpgpkey.example.org");
    QTest::newRow("direct") << QStringLiteral("nina@example.net") << QStringLiteral("example.net");
}

// Follows a WKD hit from the lookup to the import. The lookup alone must leave the keyring empty,
// and only importFoundKeys() brings the key in.
void TestNetCore::wkdHit()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    const QString fpr = address.startsWith(QLatin1String("alice")) ? alice : nina;
    auto home = userHome();
    QVERIFY(home);
    const velmora::RunOptions options = optionsFor(*home);
    const velmora::LookUpResult found = velmora::lookUpKeys(options, address);
    QVERIFY2(found.ok(), qPrintable(velmora::errorString(found.error)));
    QCOMPARE(fingerprintsOf(found.keys), QStringList{fpr});
    const FoundKey &key = found.keys.first();
    QCOMPARE(key.source, FoundKey::Source::Wkd);
    // The part after the '@' is reported, so it is example.org in the first row although the
    // request went to openpgpkey.example.org. The host really asked is found in url.
    QCOMPARE(key.where, address.section(QLatin1Char('@'), 1));
    QVERIFY(!key.lacksAddress);
    QCOMPARE(key.algorithm, QStringLiteral("ed25519"));
    QVERIFY(key.created.isValid());
    QVERIFY(key.url.contains(host));
    // Asked, not imported; and the key server was not asked after the hit.
    QVERIFY(fingerprints(*home).isEmpty());
    const QStringList requests = servers->requests();
    // The servers are new in this row, so the list holds just what this lookup caused. A second
    // entry would mean that the key server was asked too.
    QCOMPARE(requests.size(), 1);
    // The blank after the host ends the name and the text before it fixes its start, so a longer
    // host name that contains this one does not match.
    QVERIFY2(requests.first().startsWith(QStringLiteral("GET ") + host + QLatin1Char(' ')),
             qPrintable(requests.first()));

    const velmora::ImportResult imported = velmora::importFoundKeys(options, found.keys);
    QVERIFY2(imported.ok(), qPrintable(velmora::errorString(imported.error)));
    QCOMPARE(imported.imported, 1);
    QCOMPARE(fingerprints(*home), QStringList{fpr});
    const velmora::KeyDetailsResult details = velmora::keyDetails(options, fpr);
    // The keyring has to remember that the key came from the WKD. A later refresh goes back to the
    // place a key came from, which refresh() tests.
    QCOMPARE(details.details.origin, GPGME_KEYORG_WKD);
}

void TestNetCore::wkdMissTwoKeysOneChosen()
{
    auto home = userHome();
    QVERIFY(home);
    const velmora::RunOptions options = optionsFor(*home);
    const velmora::LookUpResult found = velmora::lookUpKeys(options, QStringLiteral("bob@example.org"));
    QVERIFY2(found.ok(), qPrintable(velmora::errorString(found.error)));
    // The directory was asked and had no such key. That counts as an answer and not as an error,
    // so wkdError is zero and the search goes on to the key server.
    QVERIFY(found.wkdAsked);
    QCOMPARE(found.wkdError, gpgme_error_t(0));
    QStringList both{bobOne, bobTwo};
    QStringList got = fingerprintsOf(found.keys);
    // The key server may list the two keys in either order.
    both.sort();
    got.sort();
    QCOMPARE(got, both);
    for (const FoundKey &key : found.keys) {
        QCOMPARE(key.source, FoundKey::Source::KeyServer);
        QCOMPARE(key.where, LocalServers::keyServerUrl());
        QCOMPARE(key.userIds.size(), 1);
        QVERIFY(key.created.isValid());
    }
    QVERIFY(fingerprints(*home).isEmpty());

    QList<FoundKey> chosen;
    // Only one of the two keys is passed on. The import must bring exactly that one, though the
    // other has the same address and was part of the same answer.
    for (const FoundKey &key : found.keys) {
        if (key.fingerprint == bobTwo)
            chosen.append(key);
    }
    const velmora::ImportResult imported = velmora::importFoundKeys(options, chosen);
    QVERIFY2(imported.ok(), qPrintable(velmora::errorString(imported.error)));
    QCOMPARE(fingerprints(*home), QStringList{bobTwo});
    QCOMPARE(velmora::keyDetails(options, bobTwo).details.origin, GPGME_KEYORG_KS);
}

void TestNetCore::wkdKeyWithoutAddress()
{
    auto home = userHome();
    QVERIFY(home);
    const velmora::RunOptions options = optionsFor(*home);
    const velmora::LookUpResult found = velmora::lookUpKeys(options, QStringLiteral("mallet@example.org"));
    QVERIFY(found.ok());
    QCOMPARE(fingerprintsOf(found.keys), QStringList{eve});
    QVERIFY(found.keys.first().lacksAddress);
    const velmora::ImportResult imported = velmora::importFoundKeys(options, found.keys);
    QVERIFY(!imported.ok());
    QVERIFY(fingerprints(*home).isEmpty());
}

// Combines two questions: whether the unasked key is public or secret, and whether Bob is looked
// up by fingerprint or by address. An address finds both Bobs, a fingerprint one.
void TestNetCore::serverSendsMore_data()
{
    QTest::addColumn<bool>("secret");
    QTest::addColumn<bool>("byAddress");
    QTest::newRow("another key") << false << false;
    QTest::newRow("a secret key") << true << false;
    QTest::newRow("another key, asked by address") << false << true;
    QTest::newRow("a secret key, asked by address") << true << true;
}

// The server adds the stranger's key to what was asked for. That key must neither be shown by the
// lookup nor reach the keyring with the import.
void TestNetCore::serverSendsMore()
{
    QFETCH(bool, secret);
    QFETCH(bool, byAddress);
    servers->setExtraKey(exported(stranger, secret));
    auto home = userHome();
    QVERIFY(home);
    const velmora::RunOptions options = optionsFor(*home);
    // The list of requests grows throughout the row, so its length now marks where the requests of
    // this test begin.
    const int requestsBefore = servers->requests().size();
    const velmora::LookUpResult found =
        velmora::lookUpKeys(options, byAddress ? QStringLiteral("bob@example.org") : bobOne);
    QVERIFY2(found.ok(), qPrintable(velmora::errorString(found.error)));
    QStringList shown = fingerprintsOf(found.keys);
    QStringList asked = byAddress ? QStringList{bobOne, bobTwo} : QStringList{bobOne};
    shown.sort();
    asked.sort();
    QCOMPARE(shown, asked);
    // One get from the key server; the import takes what it brought.
    QList<FoundKey> chosen;
    for (const FoundKey &key : found.keys) {
        if (key.fingerprint == bobOne)
            chosen.append(key);
    }
    QVERIFY(velmora::importFoundKeys(options, chosen).ok());
    // The host with its port picks out requests to the key server. This is needed because a lookup
    // by address asks the WKD first, and that request would spoil the count.
    const QStringList requests =
        servers->requests().mid(requestsBefore).filter(QStringLiteral(" keys.example.org:11371 "));
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requests.first().contains(QLatin1String("op=get")), qPrintable(requests.first()));
    QCOMPARE(fingerprints(*home), QStringList{bobOne});
    // Looks at the secret keys separately, because a secret key sent along is what two of the rows
    // are about.
    QVERIFY(fingerprints(*home, true).isEmpty());
    QCOMPARE(velmora::keyDetails(options, bobOne).details.origin, GPGME_KEYORG_KS);
}

// An empty change means that the key is published again just as it was, so the refresh must report
// no difference.
void TestNetCore::refresh_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fromWkd");
    QTest::newRow("unchanged") << QString() << false;
    QTest::newRow("new expiry") << QStringLiteral("expiry") << false;
    QTest::newRow("revoked") << QStringLiteral("revoke") << false;
    QTest::newRow("new user id") << QStringLiteral("uid") << false;
    QTest::newRow("new expiry from the WKD") << QStringLiteral("expiry") << true;
}

void TestNetCore::refresh()
{
    QFETCH(QString, change);
    QFETCH(bool, fromWkd);
    // A key of its own, so that the other cases keep theirs as they were.
    TestHome changing;
    QVERIFY(changing.isValid());
    // The key starts with one year to run, which gives the expiry row a date that can be moved.
    const QString fpr = makeTestKey(changing, QStringLiteral("Carl <carl@example.org>"), QStringLiteral("1y"));
    QVERIFY(!fpr.isEmpty());
    // Puts the key's present state into the WKD and on the key server. It is called before the
    // user imports the key and again after the change, so that the servers then hold a newer state
    // than the user's keyring.
    const auto publishAll = [&] {
        QByteArray key;
        changing.gpg({QStringLiteral("--export"), fpr}, QByteArray(), &key);
        servers->putWkdKey(QStringLiteral("carl@example.org"), key);
        return servers->putHkpKey(changing, fpr);
    };
    QVERIFY(publishAll());
    auto home = userHome();
    QVERIFY(home);
    const velmora::RunOptions options = optionsFor(*home);
    const velmora::LookUpResult found =
        velmora::lookUpKeys(options, fromWkd ? QStringLiteral("carl@example.org") : fpr);
    QCOMPARE(fingerprintsOf(found.keys), QStringList{fpr});
    // Makes sure that the key came from the place the row names, because the refresh is expected
    // to go back there.
    QCOMPARE(found.keys.first().source, fromWkd ? FoundKey::Source::Wkd : FoundKey::Source::KeyServer);
    QVERIFY(velmora::importFoundKeys(options, found.keys).ok());

    if (change == QLatin1String("expiry")) {
        QCOMPARE(changing.gpg({QStringLiteral("--quick-set-expire"), fpr, QStringLiteral("3y")}), 0);
    } else if (change == QLatin1String("revoke")) {
        // GnuPG writes a revocation certificate when it makes a key and puts a colon before the
        // armor's first line, so that nobody imports it by accident. Taking the colon away makes
        // it valid, and importing it revokes the key.
        QByteArray certificate = TestHome::readFile(changing.homeDir() + QStringLiteral("/openpgp-revocs.d/") + fpr +
                                                    QStringLiteral(".rev"));
        certificate.replace(":-----BEGIN", "-----BEGIN");
        QCOMPARE(changing.gpg({QStringLiteral("--import")}, certificate), 0);
    } else if (change == QLatin1String("uid")) {
        QCOMPARE(changing.gpg({QStringLiteral("--quick-add-uid"), fpr, QStringLiteral("Carl <carl@example.net>")}), 0);
    }
    QVERIFY(publishAll());
    // Taken after the key was published again and just before the refresh, so the entry at this
    // index is the first request the refresh makes.
    const int requestsBefore = servers->requests().size();

    const velmora::RefreshResult refreshed = velmora::refreshKeys(options, {fpr});
    QVERIFY2(refreshed.ok(), qPrintable(velmora::errorString(refreshed.error)));
    QCOMPARE(refreshed.keys.size(), 1);
    const velmora::KeyChange &c = refreshed.keys.first();
    QVERIFY(c.found);
    QCOMPARE(c.fingerprint, fpr);
    // Each kind of change must be reported as itself and as nothing else, so all the flags are
    // compared in every row and not only the one the row is about.
    QCOMPARE(c.unchanged(), change.isEmpty());
    QCOMPARE(c.expiryChanged, change == QLatin1String("expiry"));
    QCOMPARE(c.revoked, change == QLatin1String("revoke"));
    QCOMPARE(c.newUserIds,
             change == QLatin1String("uid") ? QStringList{QStringLiteral("Carl <carl@example.net>")} : QStringList());
    // Both periods count from about now, so moving from one year to three shifts the date by some
    // two years. Asking for more than one leaves room for leap days and running time.
    if (c.expiryChanged)
        QVERIFY(c.newExpiry > c.oldExpiry.addYears(1));
    // Fetched again from where it came.
    const QString asked = servers->requests().value(requestsBefore);
    // If the refresh made no request at all, value() gives an empty string and the check fails
    // with it instead of reading past the end of the list.
    QVERIFY2(asked.contains(fromWkd ? QStringLiteral("/.well-known/openpgpkey/") : QStringLiteral("/pks/lookup")),
             qPrintable(asked));
}

void TestNetCore::refreshMany()
{
    // More keys than one command to dirmngr can name.
    auto home = userHome();
    QVERIFY(home);
    QStringList fprs;
    for (int i = 0; i < 25; ++i) {
        // These keys are added to the shared source keyring and stay there for the tests that
        // follow.
        const QString fpr = makeTestKey(*source, QStringLiteral("Many %1 <many%1@example.org>").arg(i));
        QVERIFY(!fpr.isEmpty());
        QVERIFY(servers->putHkpKey(*source, fpr));
        fprs.append(fpr);
    }
    QByteArray keys;
    source->gpg(QStringList{QStringLiteral("--export")} + fprs, QByteArray(), &keys);
    // Imported with gpg directly, so the user has all 25 keys without a single lookup and the
    // refresh is the first to ask the servers for them.
    QCOMPARE(home->gpg({QStringLiteral("--import")}, keys), 0);
    const velmora::RefreshResult refreshed = velmora::refreshKeys(optionsFor(*home), fprs);
    QVERIFY2(refreshed.ok(), qPrintable(velmora::errorString(refreshed.error)));
    // One call takes all the fingerprints and must report on each, so splitting them into several
    // commands must not lose a key. The keys did not change, hence each is found and unchanged.
    QCOMPARE(refreshed.keys.size(), 25);
    for (const velmora::KeyChange &change : refreshed.keys) {
        QVERIFY2(change.found, qPrintable(change.fingerprint));
        QVERIFY(change.unchanged());
    }
}

// The key is made in the user's own keyring, which therefore holds its secret part, while only the
// public part may arrive at the server.
void TestNetCore::publish()
{
    auto home = userHome();
    QVERIFY(home);
    const QString own = makeTestKey(*home, QStringLiteral("Olga <olga@example.org>"));
    QVERIFY(!own.isEmpty());
    const velmora::OperationResult sent = velmora::publishKey(optionsFor(*home), own);
    QVERIFY2(sent.ok(), qPrintable(velmora::errorString(sent.error)));
    const QList<QByteArray> received = servers->received();
    QCOMPARE(received.size(), 1);
    // Exactly the public key: the same packets the keyring exports, and no secret part.
    TestHome check;
    QVERIFY(check.isValid());
    QCOMPARE(check.gpg({QStringLiteral("--import")}, received.first()), 0);
    QCOMPARE(fingerprints(check), QStringList{own});
    QVERIFY(fingerprints(check, true).isEmpty());
    QByteArray packets;
    check.gpg({QStringLiteral("--list-packets")}, received.first(), &packets);
    // gpg names secret key and secret subkey packets with this word in its listing. The check
    // looks at the data itself and does not depend on what the import made of it.
    QVERIFY(!packets.contains("secret"));
}

// Each row gives the key server to configure, the mode of the local servers, the query, and
// whether the WKD must report an error as well.
void TestNetCore::faults_data()
{
    QTest::addColumn<QString>("keyServer");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("wkd");
    const QString hkp = LocalServers::keyServerUrl();
    QTest::newRow("unreachable server") << QStringLiteral("hkp://down.example.org:11372") << QString() << bobOne
                                        << false;
    QTest::newRow("no such host") << QStringLiteral("hkp://nowhere.example.org") << QString() << bobOne << false;
    QTest::newRow("garbage answer") << hkp << QStringLiteral("garbage") << bobOne << false;
    // The WKD rows name a key server that is down. Alice's key is on the working one, and a lookup
    // that could turn to it might succeed in spite of the WKD's fault.
    QTest::newRow("WKD with a certificate for another host")
        << QStringLiteral("hkp://down.example.org:11372") << QString() << QStringLiteral("alice@badtls.example.org")
        << true;
    QTest::newRow("WKD answering garbage") << QStringLiteral("hkp://down.example.org:11372")
                                           << QStringLiteral("garbage") << QStringLiteral("alice@example.org") << true;
}

void TestNetCore::faults()
{
    QFETCH(QString, keyServer);
    QFETCH(QString, mode);
    QFETCH(QString, query);
    QFETCH(bool, wkd);
    servers->setMode(mode);
    // Set up by hand and not with userHome(), because the key server differs from row to row.
    auto home = std::make_unique<TestHome>();
    QVERIFY(home->isValid());
    QVERIFY(LocalServers::configure(home->homeDir(), keyServer));
    const velmora::RunOptions options = optionsFor(*home);
    QElapsedTimer timer;
    timer.start();
    // Only the lookup is timed; making the home and its configuration does not count.
    const velmora::LookUpResult found = velmora::lookUpKeys(options, query);
    // The bound the user is promised, not a speed goal.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!found.ok());
    // A failure of the network must be told apart from the user stopping the operation, even
    // though neither brings any keys.
    QVERIFY(!found.cancelled());
    QVERIFY(found.keys.isEmpty());
    QCOMPARE(found.keyServer, keyServer);
    // The other rows search by fingerprint, which holds no address and so gives the WKD nothing to
    // look up.
    if (wkd)
        QVERIFY(found.wkdError != 0);
    QVERIFY(found.keyServerError != 0);
    QVERIFY(fingerprints(*home).isEmpty());
}

void TestNetCore::cancel_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("key server search") << QStringLiteral("search");
    QTest::newRow("WKD") << QStringLiteral("wkd");
    QTest::newRow("import from the key server") << QStringLiteral("receive");
    QTest::newRow("refresh") << QStringLiteral("refresh");
}

// Each kind of operation runs in a thread of its own against a server that takes the request and
// stays silent. Cancelling must then end it within two seconds, mark the result as cancelled and
// leave the keyring as it was. Preparations use options without the Cancellation and are done
// while the servers still answer.
void TestNetCore::cancel()
{
    QFETCH(QString, what);
    auto home = userHome();
    QVERIFY(home);
    velmora::Cancellation cancellation;
    const velmora::RunOptions options = optionsFor(*home, &cancellation);
    QList<FoundKey> chosen;
    if (what == QLatin1String("receive") || what == QLatin1String("refresh")) {
        // Found by name, from the index: the import fetches the key.
        const velmora::LookUpResult found = velmora::lookUpKeys(optionsFor(*home), QStringLiteral("Bob One"));
        QCOMPARE(fingerprintsOf(found.keys), QStringList{bobOne});
        chosen = found.keys;
        if (what == QLatin1String("refresh"))
            QVERIFY(velmora::importFoundKeys(optionsFor(*home), chosen).ok());
    }
    // The refresh row already has one key at this point, so the end is compared with this list and
    // not with an empty one.
    const QStringList before = fingerprints(*home);
    const int requestsBefore = servers->requests().size();
    servers->setMode(QStringLiteral("silent"));

    // Written by the worker and read only after wait() has returned, so it needs no lock. The flag
    // below is atomic because it is read while the worker is still running.
    velmora::OperationResult result;
    std::atomic<bool> done{false};
    QThread *thread = QThread::create([&] {
        if (what == QLatin1String("search"))
            result = velmora::lookUpKeys(options, QStringLiteral("Bob"));
        else if (what == QLatin1String("wkd"))
            result = velmora::lookUpKeys(options, QStringLiteral("alice@example.org"));
        else if (what == QLatin1String("receive"))
            result = velmora::importFoundKeys(options, chosen);
        else
            result = velmora::refreshKeys(options, {bobOne});
        done = true;
    });
    // A failing check below must not leave the thread with this frame's locals.
    struct Joined
    {
        velmora::Cancellation &cancellation;
        // A reference to the pointer and not a copy: when the test has deleted the thread and set
        // the pointer to null, the destructor sees that and does not delete it again.
        QThread *&thread;
        ~Joined()
        {
            if (!thread)
                return;
            cancellation.cancel();
            // Returning with the thread alive would let it write to locals that no longer exist,
            // so the program is stopped instead. The object is declared after everything the
            // worker uses and is therefore destroyed before it.
            if (!thread->wait(30000))
                qFatal("a cancelled network operation did not end");
            delete thread;
        }
    } joined{cancellation, thread};
    thread->start();
    // Cancelled once the server holds the request it will never answer.
    QTRY_VERIFY_WITH_TIMEOUT(servers->requests().size() > requestsBefore, 20000);
    // The operation must still be waiting here, or the cancellation below would prove nothing.
    QVERIFY(!done);
    QElapsedTimer timer;
    timer.start();
    cancellation.cancel();
    // Waits longer than the two seconds allowed, so an operation that is merely slow fails below
    // with its measured time, and one that does not end fails here.
    QVERIFY(thread->wait(10000));
    delete thread;
    thread = nullptr;
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(result.cancelled());
    QCOMPARE(fingerprints(*home), before);
}

void TestNetCore::dirmngrThatResets_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("wkd");
    QTest::newRow("WKD and key server") << QStringLiteral("alice@example.org") << true;
    QTest::newRow("key server search") << QStringLiteral("Bob") << false;
}

// Something else listens where the engine expects dirmngr, so the lookup has to end in an error
// and not in an empty success. The servers themselves work and hold matching keys, which means the
// failure can only come from this socket.
void TestNetCore::dirmngrThatResets()
{
    QFETCH(QString, query);
    QFETCH(bool, wkd);
    auto home = userHome();
    QVERIFY(home);
    // Has to be listening before the lookup, because the engine would otherwise start a dirmngr of
    // its own on that socket. It stays in scope until the end of the test.
    const ResettingDaemon dirmngr(*home, QStringLiteral("dirmngr-socket"));
    QVERIFY(dirmngr.isListening());
    const velmora::LookUpResult found = velmora::lookUpKeys(optionsFor(*home), query);
    QVERIFY(!found.ok());
    QVERIFY(!found.cancelled());
    QVERIFY(found.keys.isEmpty());
    // The plain name "Bob" is no address, so in that row only the key server can have failed.
    if (wkd)
        QVERIFY(found.wkdError != 0);
    QVERIFY(found.keyServerError != 0);
}

VELMORA_NETWORK_TEST_MAIN(TestNetCore)

#include "tst_netcore.moc"
