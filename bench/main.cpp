// velmora-bench: times velmora's own code paths and the gpg command side by side, on one
// temporary 1000-key keyring and the same data, and prints one line per case.
#include "armor.h"
#include "benchsupport.h"
#include "cryptcontext.h"
#include "cryptcore.h"
#include "cryptfiles.h"
#include "keylist.h"
#include "operationrunner.h"
#include "selfkeychoice.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

int runs = 9;
QStringList onlyCases;
// Set by a run whose own end comes before it returns (a process's teardown is not the case).
double stopwatchEnd = 0;
// Why the running case failed; the first reason counts.
QString caseFailure;

void failCase(const QString &why);
void failCase(const char *why)
{
    failCase(QString::fromUtf8(why));
}

void failCase(const QString &why)
{
    if (caseFailure.isEmpty())
        caseFailure = why;
}

// Nobody answers a dialog in a benchmark: one that opens fails the case at once and is closed,
// so that the run goes on instead of waiting for good.
void closeDialogs()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    QString text;
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        text = box->text();
    failCase(QStringLiteral("dialog \"%1\": %2").arg(modal->windowTitle(), text.simplified()));
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

struct Side
{
    std::function<void()> prepare; // untimed, before every run
    std::function<void()> run;
};

// The longest time the GUI thread went without handling its events while fn ran: a 5 ms
// timer on the GUI thread, and the largest gap between its ticks (start and end included).
double longestStall(const std::function<void()> &fn)
{
    double last = Bench::now();
    double longest = 0;
    QTimer tick;
    tick.setInterval(5);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double t = Bench::now();
        longest = qMax(longest, t - last);
        last = t;
    });
    tick.start();
    fn();
    tick.stop();
    return qMax(longest, Bench::now() - last);
}

// Keeps the GUI thread's events going until the runner has finished.
void waitForRunner(OperationRunner *runner)
{
    while (runner->isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// What the window's decryption of text into the editor cannot go below, on this machine: Qt's own
// time for each step of the document the window builds beside the engine (the text, each block's
// layout object, the editor's layout of it), its swap into an editor like edit and the paint,
// and a fork of this process as it is now (GPGME starts the engine through two). The text goes
// in from the engine's first output on; the rest comes after its last.
void reportDecryptFloor(const char *name, const QString &text, const QPlainTextEdit *edit)
{
    QList<double> fills, layouts, documentLayouts, swaps, paints, forks;
    // As large as the process was when the case ran: before the documents made here.
    const qint64 residentKb = Bench::statusKb("VmRSS");
    for (int i = 0; i < runs; ++i) {
        const double start = Bench::now();
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        forks << Bench::now() - start;
    }
    QPlainTextEdit scratch;
    scratch.setFont(edit->font());
    scratch.resize(edit->size());
    scratch.show();
    QCoreApplication::processEvents();
    std::unique_ptr<QTextDocument> shown;
    for (int i = 0; i < runs; ++i) {
        auto document = std::make_unique<QTextDocument>();
        document->setDefaultFont(edit->document()->defaultFont());
        document->setDefaultTextOption(edit->document()->defaultTextOption());
        document->setDocumentMargin(edit->document()->documentMargin());
        document->setUndoRedoEnabled(false);
        double start = Bench::now();
        QTextCursor cursor(document.get());
        cursor.beginEditBlock();
        cursor.insertText(text);
        cursor.endEditBlock();
        fills << Bench::now() - start;
        start = Bench::now();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            block.layout();
        layouts << Bench::now() - start;
        start = Bench::now();
        document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
        documentLayouts << Bench::now() - start;
        document->setUndoRedoEnabled(true);
        start = Bench::now();
        scratch.setDocument(document.get());
        swaps << Bench::now() - start;
        start = Bench::now();
        scratch.viewport()->repaint();
        paints << Bench::now() - start;
        shown = std::move(document);
        QCoreApplication::processEvents();
    }
    scratch.setDocument(nullptr);
    const auto ms = [](const QList<double> &times) { return Bench::median(times) * 1000.0; };
    std::printf("  (%s: Qt alone: text %.1f ms, layout objects %.1f, editor layout %.1f, setDocument %.1f, "
                "paint %.1f; a fork of this process (%.0f MiB resident) %.1f ms)\n",
                name, ms(fills), ms(layouts), ms(documentLayouts), ms(swaps), ms(paints), double(residentKb) / 1024.0,
                ms(forks));
    std::fflush(stdout);
}

bool wanted(const char *name)
{
    return onlyCases.isEmpty() || onlyCases.contains(QLatin1String(name));
}

// With withStall, the line also gives stall_ms: the longest stall of the GUI thread over all runs;
// with withOverhead, overhead_ms: what velmora took beyond the gpg command, median against median.
void report(const char *name, const Side &velmora, const Side &gpg, bool withStall = false, bool withOverhead = false)
{
    if (!wanted(name))
        return;
#ifdef __GLIBC__
    // Every case starts with what the cases before it freed handed back: GPGME starts the engine
    // by forking this process twice, which takes the longer the more memory it holds, so the
    // figures would otherwise depend on which cases ran first.
    malloc_trim(0);
#endif
    QList<double> ours;
    QList<double> theirs;
    qint64 peak = 0;
    double stall = 0;
    // One untimed warm-up for each side: first-touch costs (agent start, caches) are not the case.
    for (int i = 0; i <= runs; ++i) {
        for (int side = 0; side < 2; ++side) {
            const Side &s = side == 0 ? velmora : gpg;
            if (s.prepare)
                s.prepare();
            double elapsed = 0;
            double runStall = 0;
            const qint64 growth = Bench::peakGrowth([&] {
                const double start = Bench::now();
                if (withStall && side == 0)
                    runStall = longestStall(s.run);
                else
                    s.run();
                elapsed = (stopwatchEnd > 0 ? stopwatchEnd : Bench::now()) - start;
                stopwatchEnd = 0;
            });
            if (!caseFailure.isEmpty()) {
                std::printf("case %s FAILED %s: %s\n", name, side == 0 ? "velmora" : "gpg", qPrintable(caseFailure));
                std::fflush(stdout);
                caseFailure.clear();
                return;
            }
            if (i == 0)
                continue;
            stall = qMax(stall, runStall);
            (side == 0 ? ours : theirs) << elapsed;
            if (side == 0)
                peak = qMax(peak, growth);
        }
    }
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_VERBOSE")) {
        for (int i = 0; i < ours.size(); ++i)
            std::printf("  run %d velmora_s=%.4f gpg_s=%.4f\n", i + 1, ours.at(i), theirs.at(i));
    }
    const double v = Bench::median(ours);
    const double g = Bench::median(theirs);
    std::printf("case %s velmora_s=%.4f gpg_s=%.4f ratio=%.3f peak_mib=%.1f", name, v, g, g > 0 ? v / g : 0.0,
                double(peak) / (1024.0 * 1024.0));
    if (withStall)
        std::printf(" stall_ms=%.0f", stall * 1000.0);
    if (withOverhead)
        std::printf(" overhead_ms=%.1f", (v - g) * 1000.0);
    std::printf("\n");
    std::fflush(stdout);
}

// A case of the window alone, without a gpg side: the run's median time and the slowest step.
// step(i) does the run's i-th step; its time includes the events it leaves for the GUI thread.
void reportSteps(const char *name, int steps, const std::function<void()> &prepare,
                 const std::function<void(int)> &step)
{
    QList<double> totals;
    double slowest = 0;
    for (int i = 0; i <= runs; ++i) {
        prepare();
        QCoreApplication::processEvents();
        double total = 0;
        for (int s = 0; s < steps; ++s) {
            const double start = Bench::now();
            step(s);
            // Layout and paint are posted events: they belong to the step.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const double elapsed = Bench::now() - start;
            total += elapsed;
            if (i > 0)
                slowest = qMax(slowest, elapsed);
        }
        if (i > 0)
            totals << total;
    }
    std::printf("case %s velmora_s=%.4f stall_ms=%.1f\n", name, Bench::median(totals), slowest * 1000.0);
    std::fflush(stdout);
}

Bench::Layout *activeLayout = nullptr;

void fail(const char *what)
{
    std::fprintf(stderr, "velmora-bench: %s\n", what);
    // exit() skips the destructors of main's locals: leave no agent and no folder behind.
    if (activeLayout)
        activeLayout->cleanup();
    std::exit(1);
}

// The armor search over 8 MiB of text made of one line pattern (a begin line never ended, or
// one every 101 lines), timed alone: there is no gpg side. The goal is under 100 ms for any.
void reportArmorSearch()
{
    const struct
    {
        const char *name;
        const char *line;
        int beginEvery;
    } patterns[] = {
        {"armor-begin-lines-8mib", "-----BEGIN PGP MESSAGE-----", 1},
        {"armor-begin-every-101-8mib", "a line of plain text in a long letter", 101},
        {"armor-quoted-begins-8mib", "> -----BEGIN PGP MESSAGE-----", 1},
        {"armor-signed-begins-8mib", "-----BEGIN PGP SIGNED MESSAGE-----", 2},
        {"armor-signed-only-8mib", "-----BEGIN PGP SIGNED MESSAGE-----", 1},
        {"armor-signatures-8mib", "-----BEGIN PGP SIGNATURE-----", 1},
        {"armor-plain-8mib", "a line of plain text in a long letter", 0},
    };
    for (const auto &pattern : patterns) {
        if (!wanted(pattern.name))
            continue;
        QString text;
        const QString line = QLatin1String(pattern.line) + QLatin1Char('\n');
        const QString begin = QStringLiteral("-----BEGIN PGP MESSAGE-----\n");
        for (int i = 0; text.size() < 8 * 1024 * 1024; ++i)
            text +=
                pattern.beginEvery > 0 && i % pattern.beginEvery == 0 ? (pattern.beginEvery == 1 ? line : begin) : line;
        QList<double> times;
        for (int i = 0; i <= runs; ++i) {
            const double start = Bench::now();
            const QList<velmora::ArmorBlock> blocks = velmora::findArmorBlocks(text);
            if (i > 0)
                times << Bench::now() - start;
            if (!blocks.isEmpty())
                fail("the armor search found a block in text without one");
        }
        std::printf("case %s velmora_s=%.4f goal_s=0.1000\n", pattern.name, Bench::median(times));
        std::fflush(stdout);
    }
}

} // namespace

// The child of startup-listed-1000: a window on appDir that says "listed" once its key list is full,
// then its timeline: milliseconds from the parent's launch (VELMORA_BENCH_T0) to main, to the
// window built and shown, to its first key row and to the last.
int startupProbe(const QString &appDir, double entered)
{
    const double t0 = qEnvironmentVariable("VELMORA_BENCH_T0").toDouble();
    const auto ms = [t0](double t) { return (t - t0) * 1000.0; };
    const double appMade = Bench::now();
    ZidIva window(appDir);
    const double built = Bench::now();
    window.resize(800, 450);
    window.show();
    const double shown = Bench::now();
    double firstRow = 0;
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
    while (!list || list->count() < Bench::secretKeys + Bench::publicOnlyKeys) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (firstRow == 0 && list && list->count() > 0)
            firstRow = Bench::now();
    }
    QCoreApplication::processEvents();
    const double full = Bench::now();
    std::printf("listed\n%.1f %.1f %.1f %.1f %.1f %.1f\n", ms(entered), ms(appMade), ms(built), ms(shown),
                ms(firstRow > 0 ? firstRow : full), ms(full));
    std::fflush(stdout);
    return 0;
}

int main(int argc, char **argv)
{
    const double entered = Bench::now();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--startup-probe") == 0)
        return startupProbe(QString::fromLocal8Bit(argv[2]), entered);
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, &closeDialogs);
    dialogWatch.start(50);
    QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(5, args.at(++i).toInt());
        else
            onlyCases << args.at(i);
    }

    reportArmorSearch();

    Bench::Layout layout;
    activeLayout = &layout;
    if (!layout.isValid())
        fail("cannot set up the benchmark keyring");
    const QString home = layout.homeDir();
    const QString keyId = layout.encryptKeyId();

    const QByteArray text = Bench::makeText(10 * 1024 * 1024);
    const QString plainFile = layout.path(QStringLiteral("plain.txt"));
    const QString cipherFile = layout.path(QStringLiteral("cipher.asc"));
    const QString outFile = layout.path(QStringLiteral("out.bin"));
    {
        QFile file(plainFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            fail("cannot write the text file");
    }

    CryptContext ctx(layout.appDir());
    const QStringList encryptArgs{
        QStringLiteral("--armor"), QStringLiteral("--encrypt"), QStringLiteral("--trust-model"),
        QStringLiteral("always"),  QStringLiteral("-r"),        keyId};
    const auto gpgListings = [&] {
        if (Bench::gpg(home, {QStringLiteral("--with-colons"), QStringLiteral("--list-keys")}, outFile) != 0 ||
            Bench::gpg(home, {QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys")}, outFile) != 0)
            failCase("gpg listing failed");
    };

    // encrypt-10mb
    QByteArray cipher;
    report("encrypt-10mb",
           {nullptr,
            [&] {
                if (!ctx.encrypt({keyId}, text, cipher))
                    failCase("CryptContext::encrypt failed");
            }},
           {nullptr, [&] {
                if (Bench::gpg(home, encryptArgs + QStringList{QStringLiteral("-o"), cipherFile, plainFile}) != 0)
                    failCase("gpg --encrypt failed");
            }});

    // decrypt-10mb: the same message on both sides.
    if (wanted("decrypt-10mb")) {
        if (cipher.isEmpty() && !ctx.encrypt({keyId}, text, cipher))
            fail("CryptContext::encrypt failed");
        {
            QFile file(cipherFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(cipher) != cipher.size())
                fail("cannot write the message file");
        }
        QByteArray plain;
        report("decrypt-10mb",
               {nullptr,
                [&] {
                    if (!ctx.decrypt(cipher, plain))
                        failCase("CryptContext::decrypt failed");
                }},
               {nullptr, [&] {
                    if (Bench::gpg(home, {QStringLiteral("--decrypt"), QStringLiteral("-o"), outFile, cipherFile}) != 0)
                        failCase("gpg --decrypt failed");
                }});
        if (plain != text)
            fail("CryptContext::decrypt gave other bytes back");
        plain.clear();
    }

    // list-1000
    report("list-1000",
           {nullptr,
            [&] {
                if (ctx.listKeys().size() != Bench::secretKeys + Bench::publicOnlyKeys)
                    failCase("CryptContext::listKeys did not list 1000 keys");
            }},
           {nullptr, gpgListings});

    // refresh-1000
    if (wanted("refresh-1000")) {
        // Through a runner, as in the window: listed in the background, rows built on the GUI thread.
        OperationRunner runner;
        KeyList keyList;
        keyList.setIconPath(layout.path(QStringLiteral("icons/")));
        keyList.setOperationRunner(&runner);
        keyList.setCryptContext(&ctx);
        waitForRunner(&runner);
        keyList.show();
        auto *list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
        report("refresh-1000",
               {nullptr,
                [&] {
                    keyList.refresh();
                    waitForRunner(&runner);
                    if (!list || list->count() != Bench::secretKeys + Bench::publicOnlyKeys)
                        failCase("KeyList::refresh did not show 1000 keys");
                }},
               {nullptr, gpgListings}, true);
    }

    // list-5000: a keyring five times as large, against the gpg command's one listing.
    if (wanted("list-5000")) {
        Bench::Layout large(5000 - Bench::secretKeys);
        if (!large.isValid())
            fail("cannot set up the 5000-key keyring");
        CryptContext largeCtx(large.appDir());
        report("list-5000",
               {nullptr,
                [&] {
                    if (largeCtx.listKeys().size() != 5000)
                        fail("CryptContext::listKeys did not list 5000 keys");
                }},
               {nullptr, [&] {
                    if (Bench::gpg(large.homeDir(), {QStringLiteral("--with-colons"), QStringLiteral("--list-keys")},
                                   outFile) != 0)
                        fail("gpg listing failed");
                }});
    }

    // filter-1000: a six-letter search typed into the window's search field, one key at a time,
    // with 1000 keys listed; from "k" (every row) to "key949" (one).
    if (wanted("filter-1000")) {
        ZidIva window(layout.appDir());
        window.resize(800, 450);
        window.show();
        auto *runner = window.findChild<OperationRunner *>(QStringLiteral("operationRunner"));
        auto *filter = window.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
        auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
        if (!runner || !filter || !list)
            fail("window parts not found");
        waitForRunner(runner);
        if (list->count() != Bench::secretKeys + Bench::publicOnlyKeys)
            fail("the window does not list 1000 keys");
        const QString typed = QStringLiteral("key949");
        reportSteps(
            "filter-1000", int(typed.size()), [&] { filter->clear(); },
            [&](int i) {
                const int key = typed.at(i).toUpper().unicode();
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed.mid(i, 1));
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed.mid(i, 1));
                QCoreApplication::sendEvent(filter, &press);
                QCoreApplication::sendEvent(filter, &release);
            });
        int shown = 0;
        for (int row = 0; row < list->count(); ++row)
            shown += !list->item(row)->isHidden();
        if (filter->text() != typed || shown != 1)
            fail("the search did not find the one key");
    }

    // gui-encrypt-10mb and the random cases: from the action's trigger until the result is in
    // the editor, through the window's runner. The mail-sized cases also paint the result, and
    // encrypt as a new user's window does: to the ticked key and, through "Also encrypt for me",
    // to the first own key, which the gpg command is given as well.
    const auto guiCase = [&](const char *name, const QByteArray &plainText, bool decrypting, bool mailSized = false) {
        if (!wanted(name))
            return;
        ZidIva window(layout.appDir());
        window.resize(800, 450);
        window.show();
        auto *runner = window.findChild<OperationRunner *>(QStringLiteral("operationRunner"));
        auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
        auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
        auto *encryptAct = window.findChild<QAction *>(QStringLiteral("encryptAct"));
        auto *decryptAct = window.findChild<QAction *>(QStringLiteral("decryptAct"));
        if (!runner || !edit || !list || !encryptAct || !decryptAct)
            fail("window parts not found");
        waitForRunner(runner);
        const QList<QListWidgetItem *> items = list->findItems(Bench::encryptKeyName, Qt::MatchStartsWith);
        if (items.isEmpty())
            fail("the encryption key is not in the key list");
        items.first()->setCheckState(Qt::Checked);
        auto *self = window.findChild<SelfKeyChoice *>();
        const QString selfKey = self ? self->selfKeyFingerprint() : QString();
        if (mailSized && selfKey.isEmpty())
            fail("\"Also encrypt for me\" is not ticked in a new window");
        const QString plainString = QString::fromUtf8(plainText);
        QByteArray message;
        if (!ctx.encrypt({keyId}, plainText, message))
            fail("CryptContext::encrypt failed");
        const QString messageString = QString::fromLatin1(message);
        const QString inFile = layout.path(decrypting ? QStringLiteral("case.asc") : QStringLiteral("case.txt"));
        {
            QFile file(inFile);
            const QByteArray &bytes = decrypting ? message : plainText;
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                fail("cannot write the case's input file");
        }
        QStringList gpgArgs = decrypting
                                  ? QStringList{QStringLiteral("--decrypt"), QStringLiteral("-o"), outFile, inFile}
                                  : encryptArgs + QStringList{QStringLiteral("-o"), cipherFile, inFile};
        if (mailSized && !decrypting)
            gpgArgs =
                encryptArgs + QStringList{QStringLiteral("-r"), selfKey, QStringLiteral("-o"), cipherFile, inFile};
        report(name,
               {[&] {
                    edit->setPlainText(decrypting ? messageString : plainString);
                    QCoreApplication::processEvents();
                },
                [&] {
                    (decrypting ? decryptAct : encryptAct)->trigger();
                    waitForRunner(runner);
                    if (mailSized)
                        edit->viewport()->repaint();
                    const QString first = edit->document()->firstBlock().text();
                    if (decrypting ? first != plainString.left(first.size()) || first.isEmpty()
                                   : !first.startsWith(QLatin1String("-----BEGIN PGP MESSAGE")))
                        failCase(decrypting ? "the window did not decrypt" : "the window did not encrypt");
                }},
               {nullptr,
                [&] {
                    if (Bench::gpg(home, gpgArgs) != 0)
                        failCase("gpg failed");
                }},
               true, mailSized);
        if (mailSized && decrypting && caseFailure.isEmpty()) {
            // What Qt alone takes to make the editor's document of the result: with the engine's
            // time, the floor of a decryption whose text is built beside the editor.
            QList<double> builds;
            for (int i = 0; i < runs; ++i) {
                const double start = Bench::now();
                QTextDocument document;
                document.setPlainText(plainString);
                builds << Bench::now() - start;
            }
            std::printf("  (%s: the result's document alone takes %.1f ms)\n", name, Bench::median(builds) * 1000.0);
        }
        if (decrypting && caseFailure.isEmpty())
            reportDecryptFloor(name, plainString, edit);
        edit->document()->setModified(false);
    };
    if (wanted("gui-encrypt-10kb") || wanted("gui-decrypt-10kb") || wanted("gui-encrypt-1mb") ||
        wanted("gui-decrypt-1mb")) {
        const QByteArray small = Bench::makeText(10 * 1024);
        guiCase("gui-encrypt-10kb", small, false, true);
        guiCase("gui-decrypt-10kb", small, true, true);
        const QByteArray mail = Bench::makeText(1024 * 1024);
        guiCase("gui-encrypt-1mb", mail, false, true);
        guiCase("gui-decrypt-1mb", mail, true, true);
    }
    guiCase("gui-encrypt-10mb", text, false);
    if (wanted("gui-encrypt-10mb"))
        std::printf("  (gui-encrypt-10mb: text %.1f MiB, memory goal %.1f MiB)\n", double(text.size()) / 1048576.0,
                    8.0 * double(text.size()) / 1048576.0);
    if (wanted("gui-encrypt-10mb-random") || wanted("gui-decrypt-10mb-random")) {
        const QByteArray random = Bench::makeRandomBase64(10 * 1024 * 1024);
        guiCase("gui-encrypt-10mb-random", random, false);
        guiCase("gui-decrypt-10mb-random", random, true);
    }

    // gui-paste-10mb: 10 MiB of base64 through the window's Paste into an empty editor, until the
    // text is shown; the floor is a plain QTextDocument made of the same text here.
    if (wanted("gui-paste-10mb")) {
        const QString pasted = QString::fromLatin1(Bench::makeRandomBase64(10 * 1024 * 1024));
        ZidIva window(layout.appDir());
        window.resize(800, 450);
        window.show();
        auto *runner = window.findChild<OperationRunner *>(QStringLiteral("operationRunner"));
        auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
        auto *pasteAct = window.findChild<QAction *>(QStringLiteral("pasteAct"));
        if (!runner || !edit || !pasteAct)
            fail("window parts not found");
        waitForRunner(runner);
        QGuiApplication::clipboard()->setText(pasted);
        std::unique_ptr<QTextDocument> floor;
        report("gui-paste-10mb",
               {[&] {
                    edit->clear();
                    edit->document()->setModified(false);
                    QCoreApplication::processEvents();
                },
                [&] {
                    pasteAct->trigger();
                    waitForRunner(runner);
                    if (edit->document()->characterCount() != pasted.size() + 1)
                        failCase("the window did not paste the whole text");
                }},
               {[&] { floor.reset(); },
                [&] {
                    floor = std::make_unique<QTextDocument>();
                    floor->setPlainText(pasted);
                }},
               true);
        floor.reset();
        edit->document()->setModified(false);
    }

    // gui-copy-10mb: Select All and Copy of a 10 MiB text, then the clipboard's text read as another
    // program's paste reads it (in UTF-8); the longest stall of the GUI thread is the figure.
    if (wanted("gui-copy-10mb")) {
        const QString text = QString::fromLatin1(Bench::makeRandomBase64(10 * 1024 * 1024));
        ZidIva window(layout.appDir());
        window.resize(800, 450);
        window.show();
        auto *runner = window.findChild<OperationRunner *>(QStringLiteral("operationRunner"));
        auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
        auto *selectAllAct = window.findChild<QAction *>(QStringLiteral("selectAllAct"));
        auto *copyAct = window.findChild<QAction *>(QStringLiteral("copyAct"));
        if (!runner || !edit || !selectAllAct || !copyAct)
            fail("window parts not found");
        waitForRunner(runner);
        edit->setPlainText(text);
        QCoreApplication::processEvents();
        QList<double> totals;
        double stall = 0;
        for (int i = 0; i <= runs; ++i) {
            QGuiApplication::clipboard()->clear();
            edit->moveCursor(QTextCursor::Start);
            QCoreApplication::processEvents();
            QByteArray served;
            const double start = Bench::now();
            const double runStall = longestStall([&] {
                selectAllAct->trigger();
                QCoreApplication::processEvents();
                copyAct->trigger();
                QCoreApplication::processEvents();
                const QMimeData *data = QGuiApplication::clipboard()->mimeData();
                served = data ? data->text().toUtf8() : QByteArray();
                QCoreApplication::processEvents();
            });
            const double elapsed = Bench::now() - start;
            if (served.size() != text.size()) {
                std::printf("case gui-copy-10mb FAILED velmora: the clipboard did not get the whole text\n");
                break;
            }
            if (i > 0) {
                totals << elapsed;
                stall = qMax(stall, runStall);
            }
        }
        if (!totals.isEmpty())
            std::printf("case gui-copy-10mb velmora_s=%.4f stall_ms=%.0f\n", Bench::median(totals), stall * 1000.0);
        std::fflush(stdout);
        QGuiApplication::clipboard()->clear();
        edit->document()->setModified(false);
    }

    // import-1000 and keygen-ed25519 work on empty keyrings of their own, made afresh before every run.
    const auto freshHome = [&](const QString &name) {
        const QString dir = layout.path(name);
        Bench::stopAgent(dir);
        QDir(dir).removeRecursively();
        if (!QDir().mkpath(dir) ||
            !QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            failCase("cannot make an empty keyring");
    };
    const auto optionsFor = [&](const QString &name) {
        velmora::RunOptions options;
        options.engine = ctx.engine();
        options.engine.homeDir = layout.path(name);
        return options;
    };

    // import-1000: the keyring's 1000 public keys into an empty one.
    if (wanted("import-1000")) {
        const QString keysFile = layout.path(QStringLiteral("keys-1000.asc"));
        if (Bench::gpg(home, {QStringLiteral("--armor"), QStringLiteral("--export")}, keysFile) != 0)
            fail("gpg --export failed");
        QByteArray keys;
        {
            QFile file(keysFile);
            if (!file.open(QIODevice::ReadOnly))
                fail("cannot read the exported keys");
            keys = file.readAll();
        }
        const QString ours = QStringLiteral("imp-v");
        const QString theirs = QStringLiteral("imp-g");
        report("import-1000",
               {[&] { freshHome(ours); },
                [&] {
                    const velmora::ImportResult result = velmora::importKeys(optionsFor(ours), keys);
                    if (!result.ok() || result.imported != Bench::secretKeys + Bench::publicOnlyKeys)
                        failCase("velmora::importKeys did not import 1000 keys");
                }},
               {[&] { freshHome(theirs); },
                [&] {
                    if (Bench::gpg(layout.path(theirs), {QStringLiteral("--import"), keysFile}) != 0)
                        failCase("gpg --import failed");
                }});
        Bench::stopAgent(layout.path(ours));
        Bench::stopAgent(layout.path(theirs));
    }

    // keygen-ed25519: an Ed25519 key with its Curve25519 subkey, without a password.
    if (wanted("keygen-ed25519")) {
        const QString ours = QStringLiteral("gen-v");
        const QString theirs = QStringLiteral("gen-g");
        velmora::GenerateKeyParams params;
        params.name = QStringLiteral("Bench Generated");
        params.email = QStringLiteral("gen@example.org");
        report("keygen-ed25519",
               {[&] { freshHome(ours); },
                [&] {
                    if (!velmora::generateKey(optionsFor(ours), params).ok())
                        failCase("velmora::generateKey failed");
                }},
               {[&] { freshHome(theirs); },
                [&] {
                    // An empty passphrase from an empty file: no password on the command line.
                    if (Bench::gpg(layout.path(theirs), {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                                         QStringLiteral("--passphrase-file"),
                                                         QStringLiteral("/dev/null"), QStringLiteral("--quick-gen-key"),
                                                         QStringLiteral("Bench Generated <gen@example.org>"),
                                                         QStringLiteral("future-default"), QStringLiteral("default"),
                                                         QStringLiteral("never")}) != 0)
                        failCase("gpg --quick-gen-key failed");
                }});
        Bench::stopAgent(layout.path(ours));
        Bench::stopAgent(layout.path(theirs));
    }

    // expiry-change: a new date for a key and its subkey; on the gpg side the same two commands
    // that velmora's core has the engine run.
    if (wanted("expiry-change")) {
        velmora::GenerateKeyParams params;
        params.name = QStringLiteral("Bench Expiry");
        const velmora::GenerateKeyResult made = velmora::generateKey(ctx.runOptions(), params);
        if (!made.ok())
            fail("velmora::generateKey failed for the expiry key");
        const QString fingerprint = made.fingerprint;
        const QDateTime target = QDateTime::currentDateTimeUtc().addYears(2);
        report("expiry-change",
               {nullptr,
                [&] {
                    if (!velmora::setExpiry(ctx.runOptions(), fingerprint, target).ok())
                        fail("velmora::setExpiry failed");
                }},
               {nullptr, [&] {
                    const QStringList base{QStringLiteral("--pinentry-mode"),
                                           QStringLiteral("loopback"),
                                           QStringLiteral("--passphrase-file"),
                                           QStringLiteral("/dev/null"),
                                           QStringLiteral("--quick-set-expire"),
                                           fingerprint,
                                           QStringLiteral("2y")};
                    if (Bench::gpg(home, base) != 0 || Bench::gpg(home, base + QStringList{QStringLiteral("*")}) != 0)
                        fail("gpg --quick-set-expire failed");
                }});
    }

    // passwd-change: the password of a protected key changed back and forth, the gpg command
    // answering the engine's questions (current, new for each part) from a command file.
    if (wanted("passwd-change")) {
        const QByteArray first = QByteArrayLiteral("bench-first");
        const QByteArray second = QByteArrayLiteral("bench-second");
        velmora::GenerateKeyParams params;
        params.name = QStringLiteral("Bench Password");
        params.passphrase = first;
        const velmora::GenerateKeyResult made = velmora::generateKey(ctx.runOptions(), params);
        if (!made.ok())
            fail("velmora::generateKey failed for the password key");
        const QString fingerprint = made.fingerprint;
        const QString answers = layout.path(QStringLiteral("passwd-answers"));
        {
            QFile file(answers);
            if (!file.open(QIODevice::WriteOnly) || file.write(second + '\n' + first + '\n' + first + '\n') < 0)
                fail("cannot write the gpg command's answers");
        }
        // velmora goes from the first password to the second, the gpg command back again.
        velmora::FixedPassphrase current(first);
        velmora::RunOptions options = ctx.runOptions();
        options.passphrase = &current;
        report("passwd-change",
               {nullptr,
                [&] {
                    if (!velmora::changePassword(options, fingerprint, second).ok())
                        fail("velmora::changePassword failed");
                }},
               {nullptr, [&] {
                    if (Bench::gpg(home, {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                          QStringLiteral("--command-file"), answers, QStringLiteral("--passwd"),
                                          fingerprint}) != 0)
                        fail("gpg --passwd failed");
                }});
    }

    // sign-10mb: a clear-signed text with the key that needs no password.
    QByteArray clearSigned;
    report("sign-10mb",
           {nullptr,
            [&] {
                velmora::SignResult result = velmora::sign(ctx.runOptions(), keyId, text);
                if (!result.ok())
                    failCase("velmora::sign failed");
                clearSigned = std::move(result.output);
            }},
           {nullptr, [&] {
                if (Bench::gpg(home, {QStringLiteral("--local-user"), keyId, QStringLiteral("--clearsign"),
                                      QStringLiteral("-o"), outFile, plainFile}) != 0)
                    failCase("gpg --clearsign failed");
            }});

    // verify-10mb: the same clear-signed text on both sides.
    if (wanted("verify-10mb")) {
        if (clearSigned.isEmpty())
            clearSigned = velmora::sign(ctx.runOptions(), keyId, text).output;
        const QString signedFile = layout.path(QStringLiteral("signed.asc"));
        QFile file(signedFile);
        if (clearSigned.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(clearSigned) != clearSigned.size())
            fail("cannot write the signed text");
        file.close();
        report("verify-10mb",
               {nullptr,
                [&] {
                    const velmora::VerifyResult result = velmora::verify(ctx.runOptions(), clearSigned);
                    if (!result.ok() || result.signatures.size() != 1 || result.signatures.first().status != 0)
                        failCase("velmora::verify did not find the good signature");
                }},
               {nullptr, [&] {
                    if (Bench::gpg(home, {QStringLiteral("--verify"), signedFile}) != 0)
                        failCase("gpg --verify failed");
                }});
    }
    clearSigned.clear();

    // symmetric-10mb: a password-only message; the password is the bench's own, not anyone's secret.
    if (wanted("symmetric-10mb")) {
        const QByteArray password = QByteArrayLiteral("bench-password");
        velmora::FixedPassphrase provider(password);
        velmora::RunOptions options = ctx.runOptions();
        options.passphrase = &provider;
        report("symmetric-10mb",
               {nullptr,
                [&] {
                    if (!velmora::encryptSymmetric(options, text).ok())
                        failCase("velmora::encryptSymmetric failed");
                }},
               {nullptr, [&] {
                    if (Bench::gpg(home, {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                          QStringLiteral("--passphrase"), QString::fromLatin1(password),
                                          QStringLiteral("--armor"), QStringLiteral("--symmetric"),
                                          QStringLiteral("-o"), cipherFile, plainFile}) != 0)
                        failCase("gpg --symmetric failed");
                }});
    }

    // encrypt-file-1gib, decrypt-file-1gib: 1 GiB of random bytes from file to file, binary as
    // gpg writes it by default; ours includes putting the output in place (flushed to disk). Ours
    // does not compress what cannot be compressed, so the gpg command is told the same (-z 0): the
    // same work on both sides. The message both decrypt is ours, so uncompressed.
    if (wanted("encrypt-file-1gib") || wanted("decrypt-file-1gib")) {
        const QString bigPlain = layout.path(QStringLiteral("big.bin"));
        const QString bigCipher = layout.path(QStringLiteral("big.bin.gpg"));
        const QString bigOut = layout.path(QStringLiteral("big.out"));
        {
            QFile file(bigPlain);
            if (!file.open(QIODevice::WriteOnly))
                fail("cannot write the 1 GiB file");
            QByteArray chunk(1 << 20, Qt::Uninitialized);
            QRandomGenerator random(1);
            for (int i = 0; i < 1024; ++i) {
                random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
                if (file.write(chunk) != chunk.size())
                    fail("cannot write the 1 GiB file");
            }
        }
        const velmora::RunOptions options = ctx.runOptions();
        const QStringList gpgEncrypt{QStringLiteral("--encrypt"),
                                     QStringLiteral("--trust-model"),
                                     QStringLiteral("always"),
                                     QStringLiteral("-r"),
                                     keyId,
                                     QStringLiteral("-z"),
                                     QStringLiteral("0"),
                                     QStringLiteral("-o")};
        // A gigabyte a run: three runs are enough to see the ratio.
        const int savedRuns = runs;
        runs = qMin(runs, 3);
        report("encrypt-file-1gib",
               {nullptr,
                [&] {
                    if (!velmora::encryptFile(options, {keyId}, bigPlain, bigCipher, false).ok())
                        failCase("velmora::encryptFile failed");
                }},
               {nullptr, [&] {
                    if (Bench::gpg(home, gpgEncrypt + QStringList{bigOut, bigPlain}) != 0)
                        failCase("gpg --encrypt failed");
                }});
        if (!QFileInfo::exists(bigCipher) && !velmora::encryptFile(options, {keyId}, bigPlain, bigCipher, false).ok())
            fail("velmora::encryptFile failed");
        report("decrypt-file-1gib",
               {[&] { QFile::remove(bigOut); },
                [&] {
                    velmora::DecryptFileResult result = velmora::decryptFile(options, bigCipher, layout.appDir());
                    if (!result.ok() || !result.staged->commit(bigOut, true))
                        failCase("velmora::decryptFile failed");
                }},
               {nullptr, [&] {
                    if (Bench::gpg(home, {QStringLiteral("--decrypt"), QStringLiteral("-o"), bigOut, bigCipher}) != 0)
                        failCase("gpg --decrypt failed");
                }});
        runs = savedRuns;
        if (QFileInfo(bigOut).size() != QFileInfo(bigPlain).size())
            fail("decrypt-file-1gib: the output differs in size");
        QFile::remove(bigPlain);
        QFile::remove(bigCipher);
        QFile::remove(bigOut);
    }

    // startup: construct and show the window, with its first paint.
    // The window is torn down before the next run, outside the timing.
    std::unique_ptr<ZidIva> started;
    report("startup",
           {[&] { started.reset(); },
            [&] {
                started = std::make_unique<ZidIva>(layout.appDir());
                started->resize(800, 450);
                started->show();
                QCoreApplication::processEvents();
            }},
           {nullptr, gpgListings});
    started.reset();

    // startup-listed-1000: from the start of a process to its window's key list holding 1000 keys.
    if (wanted("startup-listed-1000")) {
        QProcess probe;
        QList<QList<double>> marks(6);
        report(
            "startup-listed-1000",
            {nullptr,
             [&] {
                 QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                 env.insert(QStringLiteral("VELMORA_BENCH_T0"), QString::number(Bench::now(), 'f', 6));
                 probe.setProcessEnvironment(env);
                 probe.start(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--startup-probe"), layout.appDir()});
                 while (!probe.canReadLine() && probe.state() != QProcess::NotRunning)
                     probe.waitForReadyRead(30000);
                 if (probe.readLine().trimmed() != "listed")
                     failCase("the window did not list 1000 keys");
                 // Its teardown is not the case.
                 const double end = Bench::now();
                 probe.waitForFinished(30000);
                 stopwatchEnd = end;
                 const QList<QByteArray> times = probe.readLine().trimmed().split(' ');
                 for (int i = 0; i < marks.size() && i < times.size(); ++i)
                     marks[i] << times.at(i).toDouble();
             }},
            {nullptr, [&] {
                 if (Bench::gpg(home, {QStringLiteral("--list-keys"), QStringLiteral("--with-colons")}, outFile) != 0)
                     failCase("gpg --list-keys failed");
             }});
        // The gpg command's own timeline: from its launch to its first key and to its end.
        QList<double> gpgFirst;
        QList<double> gpgDone;
        for (int i = 0; i < runs; ++i) {
            QProcess listing;
            double first = 0;
            QObject::connect(&listing, &QProcess::readyReadStandardOutput, [&] {
                if (first == 0)
                    first = Bench::now();
                listing.readAllStandardOutput();
            });
            const double start = Bench::now();
            listing.start(QStringLiteral(VELMORA_BENCH_GPG),
                          {QStringLiteral("--homedir"), home, QStringLiteral("--batch"), QStringLiteral("--list-keys"),
                           QStringLiteral("--with-colons")});
            if (!listing.waitForFinished(30000))
                break;
            listing.readAllStandardOutput();
            gpgFirst << ((first > 0 ? first : Bench::now()) - start) * 1000.0;
            gpgDone << (Bench::now() - start) * 1000.0;
        }
        if (!marks.first().isEmpty() && !gpgDone.isEmpty())
            std::printf("  (startup-listed-1000, ms from the launch: main %.0f, application %.0f, window built %.0f, "
                        "shown %.0f, first key row %.0f, all keys %.0f; gpg --list-keys: first key %.0f, done %.0f)\n",
                        Bench::median(marks[0]), Bench::median(marks[1]), Bench::median(marks[2]),
                        Bench::median(marks[3]), Bench::median(marks[4]), Bench::median(marks[5]),
                        Bench::median(gpgFirst), Bench::median(gpgDone));
    }
    return 0;
}
