/*
 * Gives the test process a network of its own and runs the Python key servers in it.
 * enterNamespace() makes the certificates and the replacement system files, moves the process into
 * new namespaces and binds the files over the system's; each failure on the way leaves its reason
 * in the static skip text, and start() refuses while there is one. After that, the server process
 * and this class exchange everything through files in the object's folder: keys and the mode go
 * in, received keys and the request log come out.
 */
#include "localservers.h"

#include "testhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Not empty from the start, so a program that never calls enterNamespace() cannot start the
// servers in the machine's real network.
QString skip = QStringLiteral("the network namespace was not entered");
// The test CA, the server's certificate and the files bound over the system's.
std::string netDir;

bool writeAll(const std::string &path, const std::string &text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write is a failure and is not continued: the id maps in /proc, also written here,
    // must arrive in a single write.
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && ok;
}

// Runs a program quietly and waits for it; true when it ended with status 0.
bool runQuietly(const std::vector<std::string> &args)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    // If the program cannot be run, the child leaves with _exit(), which skips the atexit
    // handlers. A plain exit() would run removeNetDir() and delete the folder the parent is still
    // using.
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait. Without the retry, status would still be 0 and read as
    // success.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makeCertificates(const std::string &dir)
{
    const std::string ca = dir + "/ca";
    const std::string srv = dir + "/srv";
    // The names the certificate is valid for. The badtls names of the hosts file are left out, so
    // a client that connects to them rejects the certificate.
    if (!writeAll(dir + "/ext", "subjectAltName=DNS:example.org,DNS:openpgpkey.example.org,DNS:example.net,"
                                "DNS:keys.example.org\n"))
        return false;
    // Each step needs the files of the one before: a self-signed CA, a signing request for the
    // server, then the certificate signed with the CA's key. The alternative names come in only
    // with the last step, from the ext file. The option -nodes leaves the keys unencrypted, so
    // nothing asks for a password.
    return runQuietly({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key", "-out",
                       ca + ".pem", "-days", "2", "-subj", "/CN=velmora test CA"}) &&
           runQuietly({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", srv + ".key", "-out", srv + ".csr",
                       "-subj", "/CN=example.org"}) &&
           runQuietly({"openssl", "x509", "-req", "-in", srv + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                       "-CAcreateserial", "-out", srv + ".pem", "-days", "2", "-extfile", dir + "/ext"});
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

void removeNetDir()
{
    // FTW_DEPTH visits a folder after its contents, so remove() finds it empty; FTW_PHYS keeps the
    // walk from following symbolic links.
    if (!netDir.empty())
        ::nftw(netDir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool bindOver(const std::string &source, const char *target)
{
    // A bind mount covers the target within this mount namespace only and leaves the file on disk
    // as it is. The target must exist already.
    return ::mount(source.c_str(), target, nullptr, MS_BIND, nullptr) == 0;
}

QString lastError(const char *what)
{
    // Reads errno, so it has to come right after the call that failed, before another can change
    // it.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

QString uidMapped(uid_t uid, gid_t gid)
{
    // The order matters: without privileges the kernel accepts gid_map only once setgroups is
    // denied. For user 1000 the map is "0 1000 1", so that one user is root inside the namespace
    // and no other id is mapped.
    if (!writeAll("/proc/self/setgroups", "deny") ||
        !writeAll("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !writeAll("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        return lastError("cannot map the user into the namespace");
    return QString();
}

} // namespace

void LocalServers::enterNamespace()
{
    char dirTemplate[] = "/tmp/vns-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        skip = lastError("cannot make a folder for the test CA");
        return;
    }
    netDir = dirTemplate;
    // Registered as soon as the folder exists, so the early returns below leave it to be removed
    // at exit too.
    std::atexit(removeNetDir);
    if (!makeCertificates(netDir)) {
        skip = QStringLiteral("openssl could not make the test certificate authority");
        return;
    }
    // Only the test CA: a WKD certificate from anywhere else fails as it should.
    if (!QFile::copy(QString::fromStdString(netDir + "/ca.pem"), QString::fromStdString(netDir + "/bundle.crt")) ||
        !writeAll(netDir + "/hosts", "127.0.0.1 localhost\n"
                                     "127.0.0.1 example.org openpgpkey.example.org example.net keys.example.org "
                                     "down.example.org badtls.example.org openpgpkey.badtls.example.org\n") ||
        !writeAll(netDir + "/resolv.conf", "nameserver 127.0.0.1\n")) {
        skip = QStringLiteral("cannot write the namespace's files");
        return;
    }
    // Asked before unshare(): in a new user namespace that has no map yet, these calls give the
    // overflow id and not the outer ids the maps need.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const bool root = ::geteuid() == 0;
    // An ordinary user may make the mount and network namespaces only together with a user
    // namespace, which root does not need. The kernel refuses a new user namespace to a process
    // that has more than one thread.
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET | (root ? 0 : CLONE_NEWUSER)) != 0) {
        skip = lastError(root ? "unshare of the mount and network namespaces failed"
                              : "not root, and unshare of a user namespace (--map-root-user) failed");
        return;
    }
    if (!root) {
        const QString why = uidMapped(uid, gid);
        if (!why.isEmpty()) {
            skip = why;
            return;
        }
    }
    // Mounts can be shared with the namespace the process came from. When run as root, the binds
    // below would otherwise show up in the whole system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        skip = lastError("cannot make the namespace's mounts private");
        return;
    }
    if (!bindOver(netDir + "/hosts", "/etc/hosts") || !bindOver(netDir + "/resolv.conf", "/etc/resolv.conf") ||
        !bindOver(netDir + "/bundle.crt", "/etc/ssl/certs/ca-certificates.crt")) {
        skip = lastError("cannot bind the test's hosts, resolver and CA files");
        return;
    }
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = sock >= 0 && ::ioctl(sock, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(sock, SIOCSIFFLAGS, &request) == 0);
    if (sock >= 0)
        ::close(sock);
    if (!up) {
        skip = lastError("cannot bring the loopback device up");
        return;
    }
    skip.clear();
}

QString LocalServers::skipReason()
{
    return skip;
}

LocalServers::LocalServers() : m_dir(QStringLiteral("/tmp/vls-XXXXXX")) {}

LocalServers::~LocalServers()
{
    // The server has to be gone before m_dir, destroyed after this body, deletes the folder it
    // works in.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool LocalServers::start()
{
    if (!skip.isEmpty() || !m_dir.isValid())
        return false;
    const QString net = QString::fromStdString(netDir);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), {QStringLiteral(VELMORA_TEST_NETSERVERS), dir(),
                                                net + QStringLiteral("/srv.pem"), net + QStringLiteral("/srv.key")});
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    // A started process is not yet a listening server; the file "ready" is the sign to go on. The
    // wait ends early when the process dies, and after 20 seconds in any case. waitForFinished()
    // serves as the pause and also lets QProcess notice that the process has ended, as no event
    // loop runs here.
    while (!QFileInfo::exists(dir() + QStringLiteral("/ready"))) {
        if (m_process.state() == QProcess::NotRunning || waited.elapsed() > 20000)
            return false;
        m_process.waitForFinished(20);
    }
    return true;
}

bool LocalServers::configure(const QString &homeDir, const QString &keyServer)
{
    // The system's resolver reads the namespace's hosts file; dirmngr's own would ask a name server.
    return TestHome::writeFile(homeDir + QStringLiteral("/dirmngr.conf"),
                               "standard-resolver\nkeyserver " + keyServer.toUtf8() + '\n');
}

void LocalServers::putWkdKey(const QString &address, const QByteArray &key)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString folder = dir() + QStringLiteral("/wkd/") + address.mid(at + 1);
    QDir().mkpath(folder);
    TestHome::writeFile(folder + QLatin1Char('/') + address.left(at), key);
}

namespace {

// gpg's colon escapes (\x3a) undone, then the percent escapes of HKP's index.
QByteArray indexEscaped(const QByteArray &colonField)
{
    QByteArray raw;
    for (qsizetype i = 0; i < colonField.size(); ++i) {
        // For \x3a the two hex digits are at i + 2 and i + 3, hence the bound. The step of 3 and
        // the loop's own pass all four characters. The colon that results leaves as %3A, so it
        // cannot be taken for a field separator.
        if (colonField.at(i) == '\\' && i + 3 < colonField.size() && colonField.at(i + 1) == 'x') {
            raw.append(char(colonField.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
        } else {
            raw.append(colonField.at(i));
        }
    }
    return raw.toPercentEncoding(" <>@.()!-_");
}

} // namespace

bool LocalServers::putHkpKey(const TestHome &source, const QString &fingerprint)
{
    QByteArray armored, colons;
    if (source.gpg({QStringLiteral("--armor"), QStringLiteral("--export"), fingerprint}, QByteArray(), &armored) != 0 ||
        armored.isEmpty() ||
        source.gpg({QStringLiteral("--with-colons"), QStringLiteral("--fixed-list-mode"), QStringLiteral("--list-keys"),
                    fingerprint},
                   QByteArray(), &colons) != 0)
        return false;
    QByteArray index;
    QByteArray pubFields;
    for (const QByteArray &line : colons.split('\n')) {
        const QList<QByteArray> f = line.split(':');
        // Shorter records have no f.at(9), which the branches below read.
        if (f.size() < 10)
            continue;
        const QByteArray flags = f.at(1) == "r" ? "r" : f.at(1) == "e" ? "e" : "";
        if (f.at(0) == "pub") {
            // The pub record comes before the fpr record with its fingerprint, so its fields are
            // held back until then. The index wants the algorithm before the length, the reverse
            // of gpg's listing: 255 and 22 there become "22:255:" here.
            pubFields = f.at(3) + ':' + f.at(2) + ':' + f.at(5) + ':' + f.at(6) + ':' + flags + '\n';
        } else if (f.at(0) == "fpr" && !pubFields.isEmpty() && index.isEmpty()) {
            // Subkeys have fpr records too; as the index is no longer empty by then, only the
            // first one, the primary key's, gets here.
            index = "pub:" + f.at(9) + ':' + pubFields;
        } else if (f.at(0) == "uid") {
            index += "uid:" + indexEscaped(f.at(9)) + ':' + f.at(5) + ':' + f.at(6) + ':' + flags + '\n';
        }
    }
    const QString base = dir() + QStringLiteral("/hkp/") + fingerprint;
    QDir().mkpath(dir() + QStringLiteral("/hkp"));
    return !index.isEmpty() && TestHome::writeFile(base + QStringLiteral(".index"), index) &&
           TestHome::writeFile(base + QStringLiteral(".asc"), armored);
}

void LocalServers::setExtraKey(const QByteArray &key)
{
    TestHome::writeFile(dir() + QStringLiteral("/hkp-extra.asc"), key);
}

void LocalServers::setMode(const QString &mode)
{
    TestHome::writeFile(dir() + QStringLiteral("/mode"), mode.toUtf8());
}

QList<QByteArray> LocalServers::received() const
{
    QList<QByteArray> keys;
    // The files are numbered from 0, and the first number missing ends the list.
    for (int i = 0;; ++i) {
        const QString name = dir() + QStringLiteral("/received/%1.asc").arg(i);
        if (!QFileInfo::exists(name))
            return keys;
        keys.append(TestHome::readFile(name));
    }
}

QStringList LocalServers::requests() const
{
    const QString log = dir() + QStringLiteral("/log");
    if (!QFileInfo::exists(log))
        return QStringList();
    QStringList lines = QString::fromUtf8(TestHome::readFile(log)).split(QLatin1Char('\n'));
    // The line end after the last request leaves an empty entry when the text is split.
    lines.removeAll(QString());
    return lines;
}

QString makeTestKey(const TestHome &home, const QString &userId, const QString &expires)
{
    QByteArray out;
    if (home.gpg({QStringLiteral("--status-fd"), QStringLiteral("1"), QStringLiteral("--passphrase"), QString(),
                  QStringLiteral("--quick-gen-key"), userId, QStringLiteral("future-default"),
                  QStringLiteral("default"), expires},
                 QByteArray(), &out) != 0)
        return QString();
    for (const QByteArray &line : out.split('\n')) {
        // The line goes on with a letter for the kind of key and then the fingerprint, which makes
        // that the fourth word, index 3.
        if (line.startsWith("[GNUPG:] KEY_CREATED "))
            return QString::fromLatin1(line.split(' ').value(3));
    }
    return QString();
}
