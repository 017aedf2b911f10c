/*
 * Makes a detached signature for a file on disk. execute gathers signer, input and output in turn,
 * and an empty answer to any of them stops it. signFile does the work and can also be called
 * directly with all three known.
 */
#include "signfilecommand.h"

#include "cryptfiles.h"
#include "fileoutcome.h"
#include "signerchoice.h"

#include <QFileInfo>

SignFileCommand::SignFileCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("signFileAct", tr("Sign Fi&le..."), QString(), tr("Make a detached signature of a file"));
}

void SignFileCommand::execute(const KeyInfo &)
{
    const QString signer = chooseSigner(host());
    if (signer.isEmpty())
        return;
    const QString input = host().chooseFileName(CommandHost::FileChoice::Open, tr("Sign File"));
    if (input.isEmpty())
        return;
    // Suggests the input's full name plus the suffix: report.pdf becomes report.pdf.asc.
    const QString output = host().chooseFileName(
        CommandHost::FileChoice::Save, tr("Save Signature"),
        tr("Armored signatures (*.asc);;Binary signatures (*.sig);;All files (*)"), input + QStringLiteral(".asc"));
    if (!output.isEmpty())
        signFile(signer, input, output);
}

void SignFileCommand::signFile(const QString &signer, const QString &input, const QString &output)
{
    // The name decides the format, not the filter picked in the dialog: a.SIG gives a binary
    // signature, a.asc or a plain a an armored one.
    const bool armor = !output.endsWith(QLatin1String(".sig"), Qt::CaseInsensitive);
    run<velmora::SignFileResult>(
        tr("Signing %1").arg(QFileInfo(input).fileName()),
        [signer, input, output, armor](const velmora::RunOptions &options) {
            return velmora::signFile(options, signer, input, output, armor);
        },
        [this, input, output](velmora::SignFileResult &result) {
            // Must come before the error check, so that a cancel stays silent and a file problem
            // gets its own box instead of the engine's.
            if (FileOutcome::ended(host(), title(), result.cancelled(), result.problem))
                return;
            if (result.error) {
                crypt().reportError(result.error);
                message(QMessageBox::Critical,
                        tr("Cannot sign %1:\n%2").arg(input, FileOutcome::engineText(crypt(), result)));
                return;
            }
            host().showStatus(tr("Signature written to %1").arg(output));
        });
}
