/*
 * Builds and caches the benchmark's keyrings, runs gpg and gpgconf as child processes, and
 * supplies the clock, memory figures and repeatable test data. A Layout copies a cached keyring
 * into a temporary folder, generating the cache first if its "complete" marker is absent. The
 * child processes here start through spawn and are collected once through waitFor, which turns
 * every outcome into one int where 0 means success. Agents are stopped before the folders they
 * serve are removed.
 */
#include "benchsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <algorithm>
#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace Bench {

namespace {

// A child of the bench, held by a pidfd from before it can end until it is reaped through it.
// The window's engine watch reaps every zombie child that no pidfd in this process refers to, and
// a window's key listing runs beside the gpg command in the start-up cases: a plain waitpid would
// then now and then find its child already gone.
struct Child
{
    // -1 means that nothing was started, because either the pipe or the fork failed; waitFor then
    // returns -1 without waiting.
    pid_t pid = -1;
    // -1 when the pidfd could not be opened; waitFor then falls back to waitpid on pid.
    int pidfd = -1;
};

#ifndef P_PIDFD
// The kernel's waitid id type for a pidfd, for C library headers that give no macro for it;
// waitFor casts it to idtype_t.
#define P_PIDFD 3
#endif

// Forks; the child waits until the parent holds its pidfd, then runs inChild, which must not return.
template<typename Fn> Child spawn(Fn inChild)
{
    // The pipe carries no data, only its end of file. O_CLOEXEC keeps both ends out of the program
    // that the child executes.
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(gate[1]);
        // The child has to close its own copy of the write end first, or read would never see end
        // of file. A return of 0 ends the loop; only an interrupted read is repeated.
        char byte;
        while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
        }
        // If inChild comes back, as it does after a failed exec, the child ends with 127. _exit
        // skips the exit handlers and stdio buffers copied from the parent.
        inChild();
        ::_exit(127);
    }
    ::close(gate[0]);
    Child child;
    child.pid = pid;
#ifdef SYS_pidfd_open
    // Where the call is missing or fails, pidfd stays negative and the child still runs.
    if (pid > 0)
        child.pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
#endif
    // End of file lets the child go on.
    ::close(gate[1]);
    return child;
}

// Prepares everything that allocates before the fork: the process may have other threads, and a
// lock one of them holds at the fork stays locked in the child. Returns without waiting, which is
// what lets gpgParallel overlap its commands.
Child spawnGpg(const QString &home, const QStringList &args, const QString &outFile)
{
    QList<QByteArray> argv{QByteArrayLiteral("gpg"),     QByteArrayLiteral("--homedir"), QFile::encodeName(home),
                           QByteArrayLiteral("--batch"), QByteArrayLiteral("--yes"),     QByteArrayLiteral("--no-tty")};
    for (const QString &arg : args)
        argv << arg.toUtf8();
    const QByteArray out = outFile.isEmpty() ? QByteArrayLiteral("/dev/null") : QFile::encodeName(outFile);
    std::vector<char *> raw;
    // raw points into argv's own buffers, so argv must not change from here on. The loop is by
    // non-const reference because execv takes writable strings.
    for (QByteArray &a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    return spawn([&] {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open("/dev/null", O_WRONLY);
        // 126 tells a failed open apart from the 127 that spawn gives when execv fails.
        if (in < 0 || o < 0 || e < 0)
            ::_exit(126);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(VELMORA_BENCH_GPG, raw.data());
    });
}

// Returns the exit code, or -1 if the child was not started, was ended by a signal or could not be
// waited for. Call it once per child: it reaps the process and closes the pidfd, while the
// caller's Child keeps the old numbers.
int waitFor(const Child &child)
{
    if (child.pid < 0)
        return -1;
    if (child.pidfd < 0) {
        int status = 0;
        while (::waitpid(child.pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    siginfo_t info{};
    int result;
    while ((result = ::waitid(idtype_t(P_PIDFD), id_t(child.pidfd), &info, WEXITED)) < 0 && errno == EINTR) {
    }
    ::close(child.pidfd);
    if (result < 0)
        return -1;
    // si_status is an exit code only with CLD_EXITED; after a signal it holds the signal number,
    // which must not pass for one.
    return info.si_code == CLD_EXITED ? info.si_status : -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // The byte is buffered and reaches the kernel when the QFile closes on return, so before
    // peakGrowth reads VmRSS.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Builds gpg's batch input for keys first to first + count - 1, each finished by its own %commit.
// Secret key 0 gets encryptKeyName, by which Layout later looks up its key ID; others are named
// like "Public Key 237".
QString params(const QString &namePrefix, int first, int count)
{
    QString text;
    for (int i = first; i < first + count; ++i) {
        const QString name = i == 0 && namePrefix == QLatin1String("Secret")
                                 ? encryptKeyName
                                 : namePrefix + QStringLiteral(" Key %1").arg(i);
        text += QStringLiteral("Key-Type: eddsa\nKey-Curve: ed25519\nKey-Usage: sign\n"
                               "Subkey-Type: ecdh\nSubkey-Curve: cv25519\nSubkey-Usage: encrypt\n"
                               "Name-Real: %1\nName-Email: key%2@bench.example\nExpire-Date: 0\n"
                               "%no-protection\n%commit\n")
                    .arg(name)
                    .arg(i);
    }
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QStringList keyringFiles{QStringLiteral("pubring.kbx"), QStringLiteral("trustdb.gpg")};

// Copies the public keyring, the trust database and every private key file, stopping at the first
// failure with the files copied so far left in place.
bool copyKeyring(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to + QStringLiteral("/private-keys-v1.d")))
        return false;
    // gpg warns about a home directory that others can access, so the folder is for its owner
    // only.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList files = keyringFiles;
    const QDir keys(from + QStringLiteral("/private-keys-v1.d"));
    for (const QString &key : keys.entryList({QStringLiteral("*.key")}, QDir::Files))
        files << QStringLiteral("private-keys-v1.d/") + key;
    for (const QString &file : files) {
        // QFile::copy does not overwrite, so an older file has to go first.
        QFile::remove(to + QLatin1Char('/') + file);
        if (!QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file))
            return false;
    }
    return true;
}

// 50 secret keys and publicKeys public ones, made by five engines at once in short scratch homes.
bool generateKeyring(const QString &cache, int publicKeys)
{
    QTemporaryDir scratch(QStringLiteral("/tmp/vmg-XXXXXX"));
    if (!scratch.isValid())
        return false;
    const int parts = 4;
    QStringList homes{scratch.path() + QStringLiteral("/s")};
    QList<QPair<QString, QStringList>> jobs;
    if (!writeFile(scratch.path() + QStringLiteral("/s.txt"), params(QStringLiteral("Secret"), 0, secretKeys).toUtf8()))
        return false;
    jobs << qMakePair(homes.first(),
                      QStringList{QStringLiteral("--gen-key"), scratch.path() + QStringLiteral("/s.txt")});
    for (int p = 0; p < parts; ++p) {
        // Taking the count as the difference of two rounded bounds leaves no gap or overlap. With
        // 950 keys the parts start at 0, 237, 475 and 712 and hold 237, 238, 237 and 238 keys.
        const int first = p * publicKeys / parts;
        const int count = (p + 1) * publicKeys / parts - first;
        const QString home = scratch.path() + QStringLiteral("/p%1").arg(p);
        const QString file = home + QStringLiteral(".txt");
        if (!writeFile(file, params(QStringLiteral("Public"), first, count).toUtf8()))
            return false;
        homes << home;
        jobs << qMakePair(home, QStringList{QStringLiteral("--gen-key"), file});
    }
    for (const QString &home : homes) {
        if (!QDir().mkpath(home))
            return false;
        QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool ok = gpgParallel(jobs);
    QStringList import{QStringLiteral("--import")};
    // homes holds the secret keyring first, so part p is at p + 1. The parts are exported one by
    // one and then merged into the secret home by a single import.
    for (int p = 0; ok && p < parts; ++p) {
        const QString file = homes.at(p + 1) + QStringLiteral(".pub");
        ok = gpg(homes.at(p + 1), {QStringLiteral("--export"), QStringLiteral("-o"), file}) == 0;
        import << file;
    }
    ok = ok && gpg(homes.first(), import) == 0;
    ok = ok && gpg(homes.first(), {QStringLiteral("--check-trustdb")}) == 0;
    // Runs after a failure too, so that no agent outlives the scratch folder.
    for (const QString &home : homes)
        stopAgent(home);
    ok = ok && copyKeyring(homes.first(), cache);
    // The marker is written last: an interrupted or failed generation leaves a cache that Layout
    // does not accept and builds again.
    ok = ok && writeFile(cache + QStringLiteral("/complete"), QByteArray::number(secretKeys + publicKeys) + " keys\n");
    return ok;
}

} // namespace

qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon makes the whole field name match. From "VmRSS:   12345 kB" the part after it
        // is trimmed and cut at the space, giving 12345.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int gpg(const QString &home, const QStringList &args, const QString &outFile)
{
    return waitFor(spawnGpg(home, args, outFile));
}

bool gpgParallel(const QList<QPair<QString, QStringList>> &homeAndArgs)
{
    QList<Child> children;
    for (const auto &job : homeAndArgs)
        children << spawnGpg(job.first, job.second, QString());
    bool ok = true;
    // waitFor stands before ok, so the remaining children are still reaped once one has failed.
    for (const Child &child : children)
        ok = waitFor(child) == 0 && ok;
    return ok;
}

// Waits for gpgconf to end but ignores its result, so a home without a running agent is fine.
void stopAgent(const QString &home)
{
    const QByteArray dir = QFile::encodeName(home);
    waitFor(spawn([&] {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(VELMORA_BENCH_GPGCONF, "gpgconf", "--homedir", dir.constData(), "--kill", "all", nullptr);
    }));
}

// Seconds on the monotonic clock, which setting the system time does not move. Processes on the
// same machine share it, so the start-up probe can subtract its parent's launch time.
double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Sorts its own copy, so the caller's values keep their run order. For 1, 2, 3, 10 it gives 2.5;
// an empty list gives 0.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// fn runs exactly once on either path. Both sources count in kB, hence the factor 1024.
qint64 peakGrowth(const std::function<void()> &fn)
{
    if (resetPeak()) {
        const qint64 before = statusKb("VmRSS");
        fn();
        return (statusKb("VmHWM") - before) * 1024;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Without the reset, the result is 0 when fn stays below a peak the process reached earlier.
    const qint64 before = usage.ru_maxrss;
    fn();
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_maxrss - before) * 1024;
}

// Each early return leaves m_valid false, so callers must check isValid() before using the layout.
Layout::Layout(int publicKeys) : m_tmp(QStringLiteral("/tmp/vmb-XXXXXX"))
{
    if (!m_tmp.isValid())
        return;
    const int keys = secretKeys + publicKeys;
    QString cache = QStringLiteral(VELMORA_BENCH_CACHE);
    // Each keyring size has its own cache: 4950 public keys give the suffix "-5000", while the
    // default size has none.
    if (publicKeys != publicOnlyKeys)
        cache += QStringLiteral("-%1").arg(keys);
    if (!QFileInfo::exists(cache + QStringLiteral("/complete"))) {
        qInfo("generating the %d-key keyring in %s ...", keys, qPrintable(cache));
        QDir(cache).removeRecursively();
        if (!generateKeyring(cache, publicKeys)) {
            qWarning("generating the keyring failed");
            return;
        }
    }
    QDir dir;
    if (!dir.mkpath(path(QStringLiteral("bin"))) || !copyKeyring(cache, homeDir()) ||
        !QFile::link(QStringLiteral(VELMORA_BENCH_GPG), path(QStringLiteral("bin/gpg"))) ||
        !QFile::link(QStringLiteral(VELMORA_BENCH_ICONS), path(QStringLiteral("icons"))))
        return;
    const QString listing = path(QStringLiteral("encrypt-key.txt"));
    if (gpg(homeDir(), {QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), encryptKeyName}, listing) != 0)
        return;
    QFile file(listing);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        // In gpg's colon listing the fifth field of a "pub" record is the long key ID. The size
        // check skips the empty last line.
        if (fields.size() > 4 && fields.at(0) == "pub")
            m_keyId = QString::fromLatin1(fields.at(4));
    }
    m_valid = !m_keyId.isEmpty();
}

Layout::~Layout()
{
    cleanup();
}

// May run twice, as when fail() in main calls it early; the second call finds the folder gone and
// returns.
void Layout::cleanup()
{
    if (!m_tmp.isValid() || !QFileInfo::exists(m_tmp.path()))
        return;
    stopAgent(homeDir());
    m_tmp.remove();
}

QByteArray makeText(qint64 size)
{
    static const char *const words[] = {"alpha",  "river",  "stone",  "quiet",  "lantern", "orbit",
                                        "meadow", "copper", "signal", "harbor", "velvet",  "ember",
                                        "north",  "garden", "pixel",  "thunder"};
    // The standard fixes mt19937's output for a given seed. Taking it modulo 16 keeps the words
    // equal across libraries, which a standard distribution would not promise.
    std::mt19937 random(20240601);
    QByteArray text;
    text.reserve(size + 80);
    int line = 0;
    while (text.size() < size) {
        const char *word = words[random() % 16];
        const int len = int(qstrlen(word));
        // The 1 is for the space before the word. At column 66 a five-letter word still fits (72);
        // at column 67 it starts a new line.
        if (line + len + 1 > 72) {
            text += '\n';
            line = 0;
        } else if (line > 0) {
            text += ' ';
            ++line;
        }
        text += word;
        line += len;
    }
    // The loop can overshoot by part of a word; cutting to size - 1 and adding the newline gives
    // exactly size bytes for any size from 1 up.
    text.truncate(size - 1);
    text += '\n';
    return text;
}

} // namespace Bench

namespace Bench {

QByteArray makeRandomBase64(qint64 size)
{
    std::mt19937 random(20240602);
    // Base64 turns 3 bytes into 4 characters, and the 3 extra bytes cover the rounding. For size
    // 100, 78 bytes become 104 characters, or 106 with two newlines, which are then cut to 100.
    QByteArray raw(qsizetype(size * 3 / 4 + 3), Qt::Uninitialized);
    for (char &c : raw)
        c = char(random() & 0xff);
    const QByteArray encoded = raw.toBase64();
    QByteArray text;
    text.reserve(size + 80);
    for (qsizetype at = 0; text.size() < size && at < encoded.size(); at += 76) {
        text += encoded.mid(at, 76);
        text += '\n';
    }
    text.truncate(size - 1);
    text += '\n';
    return text;
}

} // namespace Bench
