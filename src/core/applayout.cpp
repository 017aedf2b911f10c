#include "applayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace velmora {

namespace {

bool writableFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

// The engine a system installation uses: the one the program was built with, else one on PATH.
QString systemEngine()
{
#ifdef VELMORA_SYSTEM_ENGINE
    const QFileInfo built(QStringLiteral(VELMORA_SYSTEM_ENGINE));
    if (built.isFile() && built.isExecutable())
        return built.filePath();
#endif
    const QString found = QStandardPaths::findExecutable(QStringLiteral(VELMORA_ENGINE_NAME));
#ifdef VELMORA_SYSTEM_ENGINE
    return found.isEmpty() ? QStringLiteral(VELMORA_SYSTEM_ENGINE) : found;
#else
    return found;
#endif
}

} // namespace

QString AppLayout::userDataDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (base.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : base) + QStringLiteral("/velmora");
}

AppLayout AppLayout::forAppDir(const QString &appDir)
{
    AppLayout layout;
    const QString shared = QDir::cleanPath(appDir + QStringLiteral("/../share/velmora"));
    const bool system = QFileInfo(appDir).fileName() == QLatin1String("bin") &&
                        !QFileInfo::exists(appDir + QStringLiteral("/icons")) && QFileInfo(shared).isDir();
    bool beside = false;
    if (system) {
        // Nothing is ever written into the system's folders, whoever runs the program.
        layout.dataDir = shared;
        layout.enginePath = systemEngine();
    } else {
        layout.dataDir = appDir;
        layout.enginePath = appDir + QStringLiteral("/bin/") + QStringLiteral(VELMORA_ENGINE_NAME);
        const QString keydb = appDir + QStringLiteral("/keydb");
        beside = QFileInfo::exists(keydb) && QFileInfo(keydb).isDir() ? writableFolder(keydb) : writableFolder(appDir);
        // A plain file or a broken link in the keyring's place is the folder's fault, and shown as such.
        if (QFileInfo(keydb).isSymLink() || (QFileInfo::exists(keydb) && !QFileInfo(keydb).isDir()))
            beside = true;
    }
    if (beside) {
        layout.homeDir = appDir + QStringLiteral("/keydb");
        layout.settingsDir = appDir + QStringLiteral("/settings");
    } else {
        layout.perUser = true;
        layout.userDir = userDataDir();
        layout.homeDir = layout.userDir + QStringLiteral("/keydb");
        layout.settingsDir = layout.userDir + QStringLiteral("/settings");
    }
    return layout;
}

} // namespace velmora
