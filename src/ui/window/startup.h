#pragma once

#include <QStringList>

class QProcessEnvironment;
class QString;
class QTranslator;
class ZidIva;

// The program's start-up steps, so that main stays short and tests can take them one by one.
namespace Startup {

// Name and version, which the window title and the about box read.
void setApplicationIdentity();

// Loads "ts/velmora_" followed by localeName, relative to the working directory and with
// Qt's fallbacks (de_DE: velmora_de_DE.qm, velmora_de.qm, velmora.qm ...), else the same from
// the ts folder of the layout at the running executable's folder (or at appDir: beside it, or
// share/velmora for a system installation), and installs the translator even when nothing was
// found, with English's plural forms (velmora_en.qm in that ts folder) then. Returns whether a
// catalogue for localeName was loaded.
bool installTranslation(QTranslator &translator, const QString &localeName);
bool installTranslation(QTranslator &translator, const QString &localeName, const QString &appDir);
// Loads the English plural forms ("1 key", "2 keys") from the ts folder of the layout at appDir.
bool loadEnglishPlurals(QTranslator &translator, const QString &appDir);

// Loads Qt's own catalogue "qtbase_" followed by localeName from the layout's ts folder (as above), else from Qt's
// translations folder, and installs it when found. Returns whether a file was loaded.
bool installQtTranslation(QTranslator &translator, const QString &localeName);
bool installQtTranslation(QTranslator &translator, const QString &localeName, const QString &appDir);

// What to print for a command line that asks for --help or --version, or nothing when the
// program is to start.
QString commandLineReply(const QStringList &arguments);
// What is wrong with the command line (an unknown option, a missing value, more than one file);
// empty when nothing is. Qt's own options ("-platform", "-style" ...) are known.
QString commandLineError(const QStringList &arguments);
// The file the command line names, or nothing.
QString commandLineFile(const QStringList &arguments);
// The same as an absolute path, as another start of the program finds it.
QString commandLineFilePath(const QStringList &arguments);
// Why the window could not be shown (no display for the platform Qt would use), or nothing.
QString displayProblem(const QStringList &arguments, const QProcessEnvironment &environment);
// Answers a command line that asks for help or the version (status 0), one that is wrong (the
// error and the usage on standard error, status 2) and a start without a display (one line,
// status 1); -1 when the program is to start. Runs before the GUI starts, which would abort
// without a display.
int answerCommandLine(int &argc, char **argv);
// Opens the file the command line names as a dropped one: a key file is imported, a message
// decrypted, a signature checked, anything else opened as Open does.
void openCommandLineFile(ZidIva &window, const QStringList &arguments);

// Applies the command line's settings ("--max-output-mib N"); returns false, with a line on the
// debug output, for a value it cannot use.
bool applyArguments(const QStringList &arguments);

// The main window for the layout beside the running executable (or beside appDir), at its
// initial size and not yet shown. The caller owns it and must delete it before the application
// object goes: its crypt context wipes the kept passphrase on destruction.
ZidIva *createMainWindow();
ZidIva *createMainWindow(const QString &appDir);

} // namespace Startup
