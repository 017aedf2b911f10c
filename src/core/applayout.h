#pragma once

#include <QString>

namespace velmora {

// Where the program finds its engine, pictures and translations, and where it keeps the
// keyring and the settings. Three layouts:
//   a folder (the build tree, the portable folder, an installation under /opt): everything
//     beside the executable, bin/gpg included;
//   a system installation (PREFIX/bin/velmora with PREFIX/share/velmora): pictures and
//     translations in share/velmora, the system's engine;
// and, for either, a keyring and settings beside the program only where the user may write
// there; otherwise the user's own data folder ($XDG_DATA_HOME/velmora) holds them.
struct AppLayout
{
    QString dataDir;     // holds icons/ and ts/
    QString enginePath;  // the engine program
    QString homeDir;     // the keyring (the engine's home)
    QString settingsDir; // the settings files
    // The keyring and the settings are the user's own, under userDir, not beside the program.
    bool perUser = false;
    QString userDir;

    // Looks at the folders and their permissions; creates nothing.
    static AppLayout forAppDir(const QString &appDir);
    // $XDG_DATA_HOME/velmora, or ~/.local/share/velmora.
    static QString userDataDir();
};

} // namespace velmora
