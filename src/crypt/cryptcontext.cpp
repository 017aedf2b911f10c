#include "cryptcontext.h"

#include "applayout.h"
#include "cryptnet.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <clocale>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// The agent would otherwise keep every passphrase for ten minutes, beside our own cache,
// so a wrong or forgotten password would go on working behind the user's back.
const char agentCacheOptions[] = "default-cache-ttl 0\nmax-cache-ttl 0\n";

int engineTimeoutMs = 5000;
qint64 outputLimitBytes = velmora::defaultOutputLimit;

// The agent takes the last value of an option, so lines appended after the user's win.
bool agentCacheIsOff(const QByteArray &conf)
{
    QByteArray defaultTtl, maxTtl;
    for (const QByteArray &line : conf.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() != 2)
            continue;
        if (words.at(0) == "default-cache-ttl")
            defaultTtl = words.at(1);
        else if (words.at(0) == "max-cache-ttl")
            maxTtl = words.at(1);
    }
    return defaultTtl == "0" && maxTtl == "0";
}

// A packaged folder carries its own engine. Its gpgconf.ctl takes the folder from this variable,
// so that gpg starts the agent beside itself; GPGME looks for gpg along PATH.
const char portableRootVariable[] = "VELMORA_DIR";

// The packaged engine's gpgconf in binDir; empty for any other engine.
QString portableGpgconf(const QString &binDir)
{
    return QFileInfo::exists(binDir + QStringLiteral("/gpgconf.ctl")) ? binDir + QStringLiteral("/gpgconf") : QString();
}

void usePortableEngine(const QString &appDir)
{
    if (portableGpgconf(appDir + QStringLiteral("/bin")).isEmpty())
        return;
    const QByteArray root = QFile::encodeName(appDir);
    if (qgetenv(portableRootVariable) != root)
        qputenv(portableRootVariable, root);
    const QByteArray bin = root + "/bin";
    const QByteArray path = qgetenv("PATH");
    // A folder name with a colon cannot go into PATH; the engine's own check still finds bin/gpg.
    if (!bin.contains(':') && !path.startsWith(bin + ':') && path != bin)
        qputenv("PATH", path.isEmpty() ? bin : bin + ':' + path);
}

} // namespace

CryptContext::CryptContext()
{
    configure(QCoreApplication::applicationDirPath());
}

CryptContext::CryptContext(const QString &appDir)
{
    configure(appDir);
}

CryptContext::~CryptContext()
{
    forgetUnconfirmed();
    clearPassphrase();
    // The keyring's agent and dirmngr would keep running after us: a stick the folder is on
    // could not be unplugged cleanly, and a logout would leave them behind. Another velmora
    // on the same keyring still holds its share of the lock and keeps them.
    bool last = true;
#ifdef Q_OS_UNIX
    if (m_instanceLock >= 0)
        last = ::flock(m_instanceLock, LOCK_EX | LOCK_NB) == 0;
#endif
    if (last && QFileInfo(m_engine.homeDir).isDir())
        stopEngineHelpers();
#ifdef Q_OS_UNIX
    if (m_instanceLock >= 0)
        ::close(m_instanceLock);
#endif
}

void CryptContext::stopEngineHelpers() const
{
    // The folder's own gpgconf; else the one beside the engine the link leads to; else any.
    QString gpgconf = portableGpgconf(QFileInfo(m_engine.enginePath).path());
    if (gpgconf.isEmpty()) {
        const QFileInfo engine(m_engine.enginePath);
        const QFileInfo beside(engine.canonicalPath() + QStringLiteral("/gpgconf"));
        gpgconf = beside.isExecutable() ? beside.filePath() : QStandardPaths::findExecutable(QStringLiteral("gpgconf"));
    }
    if (gpgconf.isEmpty())
        return;
    QProcess stop;
    stop.start(gpgconf,
               {QStringLiteral("--homedir"), m_engine.homeDir, QStringLiteral("--kill"), QStringLiteral("all")});
    if (stop.waitForStarted(engineTimeoutMs) && !stop.waitForFinished(engineTimeoutMs))
        stop.kill();
    stop.waitForFinished(1000);
}

void CryptContext::setEngineTimeout(int milliseconds)
{
    engineTimeoutMs = milliseconds;
}

void CryptContext::setOutputLimit(qint64 bytes)
{
    outputLimitBytes = bytes;
}

qint64 CryptContext::outputLimit()
{
    return outputLimitBytes;
}

void CryptContext::configure(const QString &appDir)
{
    // Before GPGME's first call, which looks for gpg along PATH.
    usePortableEngine(appDir);
    velmora::initialiseGpgme();
    setlocale(LC_ALL, "");
    gpgme_set_locale(nullptr, LC_CTYPE, setlocale(LC_CTYPE, nullptr));
    // Meanwhile the checks below run and the window is built.
    velmora::startEngineSurvey();

    const velmora::AppLayout layout = velmora::AppLayout::forAppDir(appDir);
    m_engine.enginePath = layout.enginePath;
    m_engine.homeDir = layout.homeDir;
    m_userDataFolder = layout.perUser ? layout.userDir : QString();
    velmora::startAgentSocketLookup(m_engine);
    // GPGME does not look at a per-context engine path; without this check a missing engine
    // shows up later as "No data" or an empty key list, and a stalled one hangs the caller.
    m_engine.checkEngine(engineTimeoutMs);
    if (!m_engine.engineUsable)
        qDebug().noquote().nospace() << m_engine.engineProblem;
    velmora::prepareEngineDefaults(m_engine);

    prepareHomeDir();
    holdInstanceLock();
    m_engine.checkAgent();
    if (!m_engine.agentProblem.isEmpty())
        qDebug().noquote().nospace() << m_engine.agentProblem;

    if (QCoreApplication::instance())
        reportDebugSwitch(QCoreApplication::arguments());
}

bool CryptContext::reportDebugSwitch(const QStringList &arguments)
{
    if (!arguments.contains(QStringLiteral("-d"), Qt::CaseSensitive))
        return false;
    qDebug().noquote().nospace() << "gpgme_data_t debug on ";
    return true;
}

void CryptContext::prepareHomeDir()
{
    const QString &homeDir = m_engine.homeDir;
    const QFileInfo home(homeDir);
    if (!home.exists()) {
        if (!QDir().mkpath(homeDir)) {
            qDebug().noquote().nospace() << "cannot create keyring directory: " << homeDir;
            return;
        }
        QFile::setPermissions(homeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else if (!home.isDir()) {
        qDebug().noquote().nospace() << "keyring path is not a directory: " << homeDir;
        return;
    }

    velmora::prepareNetworkConfig(homeDir);

    QFile conf(homeDir + QStringLiteral("/gpg-agent.conf"));
    QByteArray current;
    if (conf.open(QIODevice::ReadOnly)) {
        current = conf.readAll();
        conf.close();
    }
    if (agentCacheIsOff(current))
        return;
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qDebug().noquote().nospace() << "cannot write " << conf.fileName() << ": " << conf.errorString();
        return;
    }
    if (!current.isEmpty() && !current.endsWith('\n'))
        conf.write("\n");
    conf.write(agentCacheOptions);
}

void CryptContext::holdInstanceLock()
{
#ifdef Q_OS_UNIX
    // Shared with every other velmora on the keyring. Waits while one that ends stops the
    // agent, so that ours is not the one it stops.
    const QByteArray path = QFile::encodeName(m_engine.homeDir + QStringLiteral("/velmora.lock"));
    m_instanceLock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_instanceLock < 0)
        return;
    while (::flock(m_instanceLock, LOCK_SH) != 0) {
        if (errno != EINTR) {
            ::close(m_instanceLock);
            m_instanceLock = -1;
            return;
        }
    }
#endif
}

velmora::RunOptions CryptContext::runOptions(velmora::Cancellation *cancel) const
{
    velmora::RunOptions options;
    options.engine = m_engine;
    options.passphrase = const_cast<CryptContext *>(this);
    options.cancel = cancel;
    options.outputLimit = outputLimitBytes;
    return options;
}

QString CryptContext::problem() const
{
    if (!m_engine.engineUsable)
        return m_engine.engineProblem;
    return m_engine.agentProblem;
}

QString CryptContext::errorMessage(gpgme_error_t err) const
{
    const QString text = velmora::errorString(err);
    const gpg_err_code_t code = gpgme_err_code(err);
    if (code == GPG_ERR_INV_ENGINE && !m_engine.engineProblem.isEmpty())
        return text + QStringLiteral(": ") + m_engine.engineProblem;
    // Without its agent the engine says "No agent running" or, for decryption, "No secret key".
    if (!m_engine.agentProblem.isEmpty() && (code == GPG_ERR_NO_AGENT || code == GPG_ERR_NO_SECKEY))
        return text + QStringLiteral(": ") + m_engine.agentProblem;
    return text;
}

bool CryptContext::engineReady()
{
    if (m_engine.engineUsable)
        return true;
    lastError = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_INV_ENGINE);
    reportError(lastError);
    return false;
}

void CryptContext::reportError(gpgme_error_t err) const
{
    if (err == 0)
        return;
    qDebug().noquote().nospace() << "[Error] Source: " << ' ' << velmora::errorSource(err) << ' ' << " String: " << ' '
                                 << velmora::errorString(err) << ' ';
}

void CryptContext::reportError(gpgme_error_t err, const QString &comment) const
{
    if (err == 0)
        return;
    qDebug().noquote().nospace() << "[Error " << ' ' << '"' << comment << '"' << ' ' << "] Source: " << ' '
                                 << velmora::errorSource(err) << ' ' << " String: " << ' ' << velmora::errorString(err)
                                 << ' ';
}
