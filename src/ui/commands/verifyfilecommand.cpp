/*
 * Checks a detached signature in two steps: the pair of files is settled first, then the engine
 * checks it and the outcome goes to message boxes or the host. The chosen file may be either half
 * of the pair, so its content is looked at before its name. The optional callback follows on each
 * way out: no signed file chosen, operation not started, or result handled.
 */
#include "verifyfilecommand.h"

#include "cryptfiles.h"
#include "fileoutcome.h"
#include "isolate.h"

#include <QFile>
#include <QFileInfo>

VerifyFileCommand::VerifyFileCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("verifyFileAct", tr("Ve&rify File..."), QString(),
                tr("Check a detached signature against the file it signs"));
}

void VerifyFileCommand::execute(const KeyInfo &)
{
    const QString signature = host().chooseFileName(CommandHost::FileChoice::Open, tr("Verify File"),
                                                    tr("Signatures (*.sig *.asc);;All files (*)"));
    if (!signature.isEmpty())
        verifySignatureFile(signature);
}

void VerifyFileCommand::verifySignatureFile(const QString &signature, const std::function<void()> &then)
{
    // The signed file chosen in place of its signature: the signature is beside it.
    QFile chosen(signature);
    // Only the first 64 KiB are read to classify the file, so a large signed file is not loaded
    // whole. A file that cannot be opened goes on to the rules by name below.
    if (chosen.open(QIODevice::ReadOnly) &&
        velmora::classifyFile(chosen.read(64 * 1024)) != velmora::FileKind::Signature) {
        for (const char *suffix : {".sig", ".asc"}) {
            const QString beside = signature + QLatin1String(suffix);
            // ".sig" is tried first: for report.pdf, report.pdf.sig wins over report.pdf.asc. With
            // neither there, the chosen file is treated as the signature after all.
            if (QFileInfo(beside).isFile()) {
                verifyFile(beside, signature, then);
                return;
            }
        }
    }
    QString data;
    for (const char *suffix : {".sig", ".asc"}) {
        // Both suffixes have four characters, hence the 4: "report.pdf.SIG" gives "report.pdf".
        if (signature.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            data = signature.left(signature.size() - 4);
    }
    if (data.isEmpty() || !QFileInfo(data).isFile())
        data =
            host().chooseFileName(CommandHost::FileChoice::Open,
                                  tr("The File Signed by %1").arg(velmora::isolated(QFileInfo(signature).fileName())));
    if (data.isEmpty()) {
        if (then)
            then();
        return;
    }
    verifyFile(signature, data, then);
}

void VerifyFileCommand::verifyFile(const QString &signature, const QString &data, const std::function<void()> &then)
{
    // The lambdas hold the paths and the callback by value, so they do not depend on the caller's
    // references staying alive.
    const bool started = run<velmora::VerifyFileResult>(
        tr("Verifying %1").arg(velmora::isolated(QFileInfo(data).fileName())),
        [signature, data](const velmora::RunOptions &options) { return velmora::verifyFile(options, signature, data); },
        [this, signature, data, then](velmora::VerifyFileResult &result) {
            if (!result.cancelled()) {
                if (!result.problem.file.isEmpty()) {
                    message(QMessageBox::Warning, FileOutcome::problemText(result.problem));
                } else if (result.error) {
                    crypt().reportError(result.error);
                    // gpgme_err_code drops the error's source part; the raw value need not equal
                    // the bare code.
                    const QString why = gpgme_err_code(result.error) == GPG_ERR_NO_DATA
                                            ? tr("It holds no signature to check.")
                                            : FileOutcome::engineText(crypt(), result);
                    message(QMessageBox::Critical, tr("Cannot verify %1:\n%2").arg(velmora::isolated(signature), why));
                } else {
                    host().showFileSignatures(result.signatures, data);
                    host().showStatus(tr("Checked the signature of %1").arg(velmora::isolated(data)));
                }
            }
            if (then)
                then();
        });
    // The handler above calls then for a started operation, so here it is called only for one that
    // did not start.
    if (!started && then)
        then();
}
