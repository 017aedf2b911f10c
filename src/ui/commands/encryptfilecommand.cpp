/*
 * Encrypts one file into another for the ticked keys. execute() checks that keys are ticked, asks
 * for both file names and passes them to encryptFile(), which can also be called directly with
 * names already settled. The outcome is reported in the run's handler: file problems through
 * FileOutcome, engine errors in a box, success in the status line.
 */
#include "encryptfilecommand.h"

#include "cryptfiles.h"
#include "fileoutcome.h"
#include "isolate.h"
#include "keylist.h"
#include "recipients.h"

#include <QFileInfo>

EncryptFileCommand::EncryptFileCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("encryptFileAct", tr("E&ncrypt File..."), QString(),
                tr("Encrypt a file of any size for the ticked keys"));
}

void EncryptFileCommand::execute(const KeyInfo &)
{
    // Tested before any dialog opens, so the user does not pick two files only to learn that no
    // key is ticked.
    if (host().keyListPanel()->checkedKeyIds().isEmpty()) {
        crypt().showNoKeySelected();
        return;
    }
    // A folder chosen in the dialog only opens there: the title says why.
    const QString input = host().chooseFileName(CommandHost::FileChoice::Open,
                                                tr("Encrypt File: choose a file (folders are not encrypted)"));
    if (input.isEmpty())
        return;
    if (QFileInfo(input).isDir()) {
        message(QMessageBox::Information,
                tr("%1 is a folder. Folders are not encrypted: choose a file, or pack the folder into one archive "
                   "first.")
                    .arg(input));
        return;
    }
    // The save dialog asks before it names a file that exists.
    const QString output = host().chooseFileName(
        CommandHost::FileChoice::Save, tr("Save Encrypted File"),
        tr("Encrypted files (*.gpg);;Armored encrypted files (*.asc);;All files (*)"), input + QStringLiteral(".gpg"));
    // An empty name means the save dialog was cancelled. The suggestion keeps the old ending:
    // notes.txt becomes notes.txt.gpg.
    if (!output.isEmpty())
        encryptFile(input, output);
}

void EncryptFileCommand::encryptFile(const QString &input, const QString &output)
{
    // The ticked keys, and the own key "Also encrypt for me" adds.
    const QStringList ids = recipientIds(*host().keyListPanel());
    // The final name alone decides the format, not the filter picked in the dialog: notes.ASC is
    // armored, notes.gpg is binary.
    const bool armor = output.endsWith(QLatin1String(".asc"), Qt::CaseInsensitive);
    // The handlers hold copies of the ids and names, since they can run after this method has
    // returned; ticks changed meanwhile do not alter the recipients.
    run<velmora::EncryptFileResult>(
        tr("Encrypting %1").arg(velmora::isolated(QFileInfo(input).fileName())),
        [ids, input, output, armor](const velmora::RunOptions &options) {
            return velmora::encryptFile(options, ids, input, output, armor);
        },
        [this, input, output](velmora::EncryptFileResult &result) {
            if (FileOutcome::ended(host(), title(), result.cancelled(), result.problem))
                return;
            if (result.error) {
                crypt().reportError(result.error);
                // Names the keys the engine refused, if it reported any, so the user knows which
                // ticks to remove.
                const QString refused =
                    result.invalidNamed.isEmpty()
                        ? QString()
                        : tr("Keys that cannot be used: %1").arg(result.invalidNamed.join(QStringLiteral(", ")));
                message(QMessageBox::Critical,
                        tr("Cannot encrypt %1:\n%2")
                            .arg(velmora::isolated(input), FileOutcome::engineText(crypt(), result, refused)));
                return;
            }
            host().showStatus(tr("Encrypted into %1").arg(velmora::isolated(output)));
        });
}
