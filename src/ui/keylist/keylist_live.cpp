#include "keylist.h"

#include "cryptcontext.h"
#include "operationrunner.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// The files the engine keeps the keys and their trust in; pubring.gpg is an older keyring's.
const char *const keyringFiles[] = {"pubring.kbx", "pubring.gpg", "trustdb.gpg"};

// The engine writes a keyring in several steps (a lock, a temporary file, a rename): the list
// waits for it to settle.
constexpr int settleMs = 400;

} // namespace

void KeyList::watchKeyring()
{
    delete keyringWatcher;
    keyringWatcher = nullptr;
    if (!cryptContext || cryptContext->engine().homeDir.isEmpty())
        return;
    keyringWatcher = new QFileSystemWatcher(this);
    if (!keyringTimer) {
        keyringTimer = new QTimer(this);
        keyringTimer->setSingleShot(true);
        keyringTimer->setInterval(settleMs);
        connect(keyringTimer, &QTimer::timeout, this, &KeyList::checkKeyring);
    }
    connect(keyringWatcher, &QFileSystemWatcher::directoryChanged, this, &KeyList::keyringTouched);
    connect(keyringWatcher, &QFileSystemWatcher::fileChanged, this, &KeyList::keyringTouched);
    watchKeyringFiles();
}

void KeyList::keyringTouched()
{
    watchKeyringFiles();
    keyringTimer->start();
}

void KeyList::watchKeyringFiles()
{
    if (!keyringWatcher)
        return;
    const QString home = cryptContext->engine().homeDir;
    // A file replaced by a rename is no longer watched, and one made later is not yet.
    QStringList paths;
    if (QFileInfo(home).isDir())
        paths.append(home);
    for (const char *name : keyringFiles) {
        const QString path = home + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(path))
            paths.append(path);
    }
    const QStringList watched = keyringWatcher->files() + keyringWatcher->directories();
    for (const QString &path : std::as_const(paths)) {
        if (!watched.contains(path))
            keyringWatcher->addPath(path);
    }
}

void KeyList::checkKeyring()
{
    // Not while the user is in a dialog or a menu that works on the rows, nor while an operation
    // runs: a change of velmora's own is listed by the refresh that follows it, if it needs one.
    if ((runner && runner->isBusy()) || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        keyringTimer->start();
        return;
    }
    if (keyringStamp() != listedStamp)
        refreshKeepingTicks();
}

void KeyList::noteListing()
{
    // Also the moment to watch what was not there before: the first import makes the keyring file.
    watchKeyringFiles();
    listedStamp = keyringStamp();
}

QString KeyList::keyringStamp() const
{
    return keyringStamp(cryptContext);
}

QString KeyList::keyringStamp(const CryptContext *context)
{
    if (!context)
        return QString();
    QString stamp;
    const QDir home(context->engine().homeDir);
    for (const char *name : keyringFiles) {
        const QFileInfo file(home.filePath(QLatin1String(name)));
        if (!file.exists())
            continue;
        stamp += QStringLiteral("%1:%2:%3:%4;")
                     .arg(QLatin1String(name))
                     .arg(file.size())
                     .arg(file.lastModified().toMSecsSinceEpoch())
                     .arg(file.metadataChangeTime().toMSecsSinceEpoch());
    }
    return stamp;
}
