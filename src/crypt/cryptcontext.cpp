#include "cryptcontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <clocale>

#ifdef Q_OS_UNIX
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// The agent would otherwise keep every passphrase for ten minutes, beside our own cache,
// so a wrong or forgotten password would go on working behind the user's back.
const char agentCacheOptions[] = "default-cache-ttl 0\nmax-cache-ttl 0\n";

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

QString errorText(const char *text)
{
    return QString::fromLocal8Bit(text);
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
    if (gpgmeContext) {
        gpgme_release(gpgmeContext);
        gpgmeContext = nullptr;
    }
    clearPassphrase();
}

void CryptContext::configure(const QString &appDir)
{
    gpgme_check_version(nullptr);
    setlocale(LC_ALL, "");
    gpgme_set_locale(nullptr, LC_CTYPE, setlocale(LC_CTYPE, nullptr));

    lastError = gpgme_new(&gpgmeContext);
    reportError(lastError);

    m_enginePath = appDir + QStringLiteral("/bin/") + QStringLiteral(VELMORA_ENGINE_NAME);
    m_homeDir = appDir + QStringLiteral("/keydb");

    // GPGME does not look at a per-context engine path; without this check a missing
    // engine shows up later as "No data" or an empty key list.
    const QFileInfo engine(m_enginePath);
    m_engineUsable = engine.isFile() && engine.isExecutable();
    if (!m_engineUsable)
        qDebug().noquote().nospace() << "engine not found or not executable: " << m_enginePath;

    prepareHomeDir();
    checkAgentSocketPath();

    if (!gpgmeContext)
        return;

    lastError =
        gpgme_ctx_set_engine_info(gpgmeContext, GPGME_PROTOCOL_OpenPGP, QFile::encodeName(m_enginePath).constData(),
                                  QFile::encodeName(m_homeDir).constData());
    reportError(lastError);

    gpgme_set_armor(gpgmeContext, 1);
    // GnuPG 2.x asks through its agent's pinentry unless told to ask us.
    gpgme_set_pinentry_mode(gpgmeContext, GPGME_PINENTRY_MODE_LOOPBACK);
    gpgme_set_passphrase_cb(gpgmeContext, &CryptContext::passphraseCallback, this);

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
    const QFileInfo home(m_homeDir);
    if (!home.exists()) {
        if (!QDir().mkpath(m_homeDir)) {
            qDebug().noquote().nospace() << "cannot create keyring directory: " << m_homeDir;
            return;
        }
        QFile::setPermissions(m_homeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else if (!home.isDir()) {
        qDebug().noquote().nospace() << "keyring path is not a directory: " << m_homeDir;
        return;
    }

    QFile conf(m_homeDir + QStringLiteral("/gpg-agent.conf"));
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

// Without a per-user runtime directory the agent puts its sockets into the keyring directory.
// A socket path that does not fit into sockaddr_un makes the agent fail to start, and the
// engine then only says "No agent running"; find that out here so the cause can be named.
void CryptContext::checkAgentSocketPath()
{
    m_agentSocketProblem.clear();
#ifdef Q_OS_UNIX
    const QString uid = QString::number(::getuid());
    if (QFileInfo(QStringLiteral("/run/user/") + uid).isDir() ||
        QFileInfo(QStringLiteral("/var/run/user/") + uid).isDir())
        return;
    // The longest of the agent's sockets; the engine wants one byte to spare besides the NUL.
    const QLatin1String longestSocket("/S.gpg-agent.browser");
    const int maxHomeBytes = int(sizeof(sockaddr_un::sun_path)) - 2 - int(longestSocket.size());
    if (QFile::encodeName(m_homeDir).size() <= maxHomeBytes)
        return;
    m_agentSocketProblem = QStringLiteral("The keyring path is too long for the engine's agent socket "
                                          "(at most %1 bytes): %2")
                               .arg(QString::number(maxHomeBytes), m_homeDir);
    qDebug().noquote().nospace() << "keyring path too long for the agent socket: " << m_homeDir;
#endif
}

QString CryptContext::errorMessage(gpgme_error_t err) const
{
    const QString text = errorText(gpgme_strerror(err));
    // Without its agent the engine says "No agent running" or, for decryption, "No secret key".
    const gpg_err_code_t code = gpgme_err_code(err);
    if (!m_agentSocketProblem.isEmpty() && (code == GPG_ERR_NO_AGENT || code == GPG_ERR_NO_SECKEY))
        return text + QStringLiteral(": ") + m_agentSocketProblem;
    return text;
}

bool CryptContext::engineReady()
{
    if (gpgmeContext && m_engineUsable)
        return true;
    lastError = gpgme_err_make(GPG_ERR_SOURCE_GPGME, gpgmeContext ? GPG_ERR_INV_ENGINE : GPG_ERR_GENERAL);
    reportError(lastError);
    return false;
}

void CryptContext::reportError(gpgme_error_t err) const
{
    if (err == 0 || err == 99)
        return;
    qDebug().noquote().nospace() << "[Error] Source: " << ' ' << errorText(gpgme_strsource(err)) << ' '
                                 << " String: " << ' ' << errorText(gpgme_strerror(err)) << ' ';
}

void CryptContext::reportError(gpgme_error_t err, const QString &comment) const
{
    if (err == 0 || err == 99)
        return;
    qDebug().noquote().nospace() << "[Error " << ' ' << '"' << comment << '"' << ' ' << "] Source: " << ' '
                                 << errorText(gpgme_strsource(err)) << ' ' << " String: " << ' '
                                 << errorText(gpgme_strerror(err)) << ' ';
}
