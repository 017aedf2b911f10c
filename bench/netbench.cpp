// velmora-bench-net: key lookups and refreshes through velmora's core against the gpg command,
// both on the suite's own key server and WKD on loopback, in a private network namespace.
//   velmora-bench-net [--runs N] [lookup-wkd] [lookup-hkp] [refresh-100]

#include "benchsupport.h"
#include "cryptcore.h"
#include "cryptnet.h"
#include "localservers.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

int runs = 5;
QStringList onlyCases;

bool wanted(const char *name)
{
    return onlyCases.isEmpty() || onlyCases.contains(QLatin1String(name));
}

// The keyrings of the run: their agents and dirmngrs are stopped on a failure too.
QList<const TestHome *> homes;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "velmora-bench-net: %s\n", what);
    for (const TestHome *home : std::as_const(homes))
        home->stopAgent();
    std::exit(1);
}

velmora::RunOptions optionsFor(const TestHome &home)
{
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    return options;
}

// Removes the keys so that the next run imports them again (not timed).
void forget(const TestHome &home, const QStringList &fprs)
{
    if (!fprs.isEmpty() && home.gpg(QStringList{QStringLiteral("--delete-keys")} + fprs) != 0)
        fail("cannot delete the imported keys");
}

// Fails the case unless the keyring holds the key: a side that ended well without importing it
// did not do the work (not timed).
void checkHolds(const TestHome &home, const QString &fpr, const char *side)
{
    QByteArray listing;
    if (home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), fpr}, QByteArray(), &listing) != 0 ||
        !listing.contains(fpr.toLatin1()))
        fail(side);
}

// Each side on a keyring of its own, with its own dirmngr kept running between the runs, and one
// untimed warm-up run each; after each run, untimed, its check. Returns both medians.
QPair<double, double> report(const char *name, const std::function<void()> &prepareOurs,
                             const std::function<void()> &ours, const std::function<void()> &prepareTheirs,
                             const std::function<void()> &theirs, const std::function<void()> &checkOurs = {},
                             const std::function<void()> &checkTheirs = {})
{
    QList<double> a, b;
    qint64 peak = 0;
    for (int i = 0; i <= runs; ++i) {
        prepareOurs();
        double elapsed = 0;
        const qint64 growth = Bench::peakGrowth([&] {
            const double start = Bench::now();
            ours();
            elapsed = Bench::now() - start;
        });
        if (checkOurs)
            checkOurs();
        prepareTheirs();
        const double start = Bench::now();
        theirs();
        const double theirsElapsed = Bench::now() - start;
        if (checkTheirs)
            checkTheirs();
        if (i == 0)
            continue;
        a.append(elapsed);
        b.append(theirsElapsed);
        peak = std::max(peak, growth);
    }
    const double ourMedian = Bench::median(a);
    const double theirMedian = Bench::median(b);
    std::printf("case %s velmora_s=%.3f gpg_s=%.3f ratio=%.2f peak_mib=%.1f\n", name, ourMedian, theirMedian,
                theirMedian > 0 ? ourMedian / theirMedian : 0.0, double(peak) / (1 << 20));
    std::fflush(stdout);
    return {ourMedian, theirMedian};
}

} // namespace

int main(int argc, char **argv)
{
    LocalServers::enterNamespace();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args.at(++i).toInt());
        else
            onlyCases.append(args.at(i));
    }
    if (!LocalServers::skipReason().isEmpty())
        fail(qPrintable(QStringLiteral("no private network namespace: ") + LocalServers::skipReason()));
    LocalServers servers;
    if (!servers.start())
        fail("the local servers did not start");
    TestHome source;
    homes.append(&source);
    const QString alice = makeTestKey(source, QStringLiteral("Alice <alice@example.org>"));
    const QString bob = makeTestKey(source, QStringLiteral("Bob <bob@example.org>"));
    if (alice.isEmpty() || bob.isEmpty() || !servers.putHkpKey(source, bob))
        fail("cannot make the served keys");
    QByteArray aliceKey;
    source.gpg({QStringLiteral("--export"), alice}, QByteArray(), &aliceKey);
    servers.putWkdKey(QStringLiteral("alice@example.org"), aliceKey);

    TestHome ours, theirs;
    homes.append(&ours);
    homes.append(&theirs);
    if (!LocalServers::configure(ours.homeDir()) || !LocalServers::configure(theirs.homeDir()))
        fail("cannot configure the keyrings");
    const velmora::RunOptions options = optionsFor(ours);
    const auto gpgRun = [&](const QStringList &args) {
        if (Bench::gpg(theirs.homeDir(), QStringList{QStringLiteral("--batch"), QStringLiteral("--quiet")} + args) != 0)
            fail("the gpg command failed");
    };
    const auto lookUp = [&](const QString &query, const QString &fpr) {
        const velmora::LookUpResult found = velmora::lookUpKeys(options, query);
        if (found.keys.size() != 1 || found.keys.first().fingerprint != fpr)
            fail("the lookup did not find the key");
        if (!velmora::importFoundKeys(options, found.keys).ok())
            fail("the import failed");
    };

    const auto holds = [&](const TestHome &home, const QString &fpr, const char *side) {
        return [&home, fpr, side] { checkHolds(home, fpr, side); };
    };
    // The WKD's answer costs both sides alike about 150 ms of dirmngr's own: for each of the two
    // session tickets a TLS 1.3 server sends after the handshake it waits 50 ms before reading on,
    // and the test server's reply waits some 40 ms on the loopback's delayed acknowledgement.
    if (wanted("lookup-wkd"))
        report(
            "lookup-wkd", [&] { forget(ours, ours.keyIds()); },
            [&] { lookUp(QStringLiteral("alice@example.org"), alice); }, [&] { forget(theirs, theirs.keyIds()); },
            [&] {
                gpgRun({QStringLiteral("--auto-key-locate"), QStringLiteral("clear,wkd"),
                        QStringLiteral("--locate-external-keys"), QStringLiteral("alice@example.org")});
            },
            holds(ours, alice, "velmora did not import the WKD key"),
            holds(theirs, alice, "the gpg command did not import the WKD key"));
    // The address has no WKD: both ask it first, then the key server. After the first miss each
    // dirmngr asks the domain for its WKD policy file, finds none and from then on answers that
    // domain's WKD questions from its cache without asking the server; so it does for both sides.
    // (Which is also why this case runs after lookup-wkd.)
    if (wanted("lookup-hkp")) {
        const QPair<double, double> medians = report(
            "lookup-hkp", [&] { forget(ours, ours.keyIds()); }, [&] { lookUp(QStringLiteral("bob@example.org"), bob); },
            [&] { forget(theirs, theirs.keyIds()); },
            [&] {
                gpgRun({QStringLiteral("--auto-key-locate"), QStringLiteral("clear,wkd,keyserver"),
                        QStringLiteral("--locate-external-keys"), QStringLiteral("bob@example.org")});
            },
            holds(ours, bob, "velmora did not import the key server's key"),
            holds(theirs, bob, "the gpg command did not import the key server's key"));
        // The command imports what it gets unseen; a preview that GnuPG vouches for (revocations
        // and self-signatures checked) is one more run of gpg reading the same packets.
        const QString packets = theirs.homeDir() + QStringLiteral("/bob.gpg");
        if (Bench::gpg(source.homeDir(), {QStringLiteral("--export"), bob}, packets) != 0)
            fail("cannot export the served key");
        QList<double> reads;
        for (int i = 0; i <= runs; ++i) {
            const double start = Bench::now();
            gpgRun({QStringLiteral("--with-colons"), QStringLiteral("--import-options"), QStringLiteral("show-only"),
                    QStringLiteral("--import"), packets});
            if (i > 0)
                reads.append(Bench::now() - start);
        }
        const double read = Bench::median(reads);
        std::printf("  (lookup-hkp: gpg reading the key's packets for a preview %.1f ms; the command and that run "
                    "%.1f ms, velmora %.2f of it)\n",
                    read * 1000, (medians.second + read) * 1000,
                    medians.second + read > 0 ? medians.first / (medians.second + read) : 0.0);
        std::fflush(stdout);
    }
    if (wanted("refresh-100")) {
        QStringList fprs;
        QByteArray all;
        for (int i = 0; i < 100; ++i) {
            const QString fpr = makeTestKey(source, QStringLiteral("Key %1 <key%1@example.org>").arg(i));
            if (fpr.isEmpty() || !servers.putHkpKey(source, fpr))
                fail("cannot make the refreshed keys");
            fprs.append(fpr);
        }
        source.gpg(QStringList{QStringLiteral("--export")} + fprs, QByteArray(), &all);
        forget(ours, ours.keyIds());
        forget(theirs, theirs.keyIds());
        if (ours.gpg({QStringLiteral("--import")}, all) != 0 || theirs.gpg({QStringLiteral("--import")}, all) != 0)
            fail("cannot import the keys to refresh");
        report(
            "refresh-100", [] {},
            [&] {
                const velmora::RefreshResult result = velmora::refreshKeys(options, fprs);
                if (!result.ok() || result.keys.size() != 100)
                    fail("the refresh failed");
                for (const velmora::KeyChange &change : result.keys) {
                    if (!change.found)
                        fail("the refresh missed a key");
                }
            },
            [] {}, [&] { gpgRun(QStringList{QStringLiteral("--recv-keys")} + fprs); });
    }
    velmora::stopDirmngr(options.engine);
    return 0;
}
