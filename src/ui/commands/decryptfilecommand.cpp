/*
 * Decrypts a file in three stages. start() runs the engine with a folder to stage the plaintext
 * in, finish() sorts the outcome into ended, refused by the engine, shown in the editor or kept as
 * a file, and save() commits the staged plaintext under its final name. Because that name is
 * settled last, questions about it can be asked after the decryption without repeating it. A write
 * problem with the staging folder itself leads back into start() with a name from the save dialog.
 * The callback then is passed along and called at the end of the last attempt.
 */
#include "decryptfilecommand.h"

#include "cryptfiles.h"
#include "fileoutcome.h"
#include "isolate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

namespace {

// Larger texts stay files: the editor is no place for them.
constexpr qint64 editorLimit = qint64(16) << 20;

// Decides whether plaintext may go into the editor. NUL is turned away first because it is valid
// UTF-8 and would pass the decoder. Empty input counts as text.
bool isText(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    // The decoder records errors while it works, so the decoded text is dropped and hasError() is
    // read after decode().
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

DecryptFileCommand::DecryptFileCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("decryptFileAct", tr("Decr&ypt File..."), QString(),
                tr("Decrypt a file into the file it was made from"));
}

void DecryptFileCommand::execute(const KeyInfo &)
{
    const QString input = host().chooseFileName(CommandHost::FileChoice::Open, tr("Decrypt File"),
                                                tr("OpenPGP files (*.gpg *.pgp *.asc);;All files (*)"));
    if (!input.isEmpty())
        decryptFile(input);
}

void DecryptFileCommand::decryptFile(const QString &input, bool intoEditor, const std::function<void()> &then)
{
    start(input, QString(), intoEditor, then);
}

void DecryptFileCommand::start(const QString &input, const QString &chosen, bool intoEditor,
                               const std::function<void()> &then)
{
    // The plaintext is staged in the folder it is to end up in: for input /a/x.gpg that is /a, and
    // with /b/y.txt chosen it is /b.
    const QString folder = QFileInfo(chosen.isEmpty() ? input : chosen).absolutePath();
    const bool started = run<velmora::DecryptFileResult>(
        tr("Decrypting %1").arg(velmora::isolated(QFileInfo(input).fileName())),
        [input, folder](const velmora::RunOptions &options) { return velmora::decryptFile(options, input, folder); },
        [this, input, chosen, folder, intoEditor, then](velmora::DecryptFileResult &result) {
            // Beside a message on a read-only disk nothing can be written: somewhere else, then.
            if (chosen.isEmpty() && result.problem.writing && result.problem.file == folder &&
                message(QMessageBox::Question,
                        FileOutcome::problemText(result.problem) + QStringLiteral("\n\n") +
                            tr("Save the decrypted file somewhere else?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes) {
                const QString target = host().chooseFileName(CommandHost::FileChoice::Save, tr("Save Decrypted File"),
                                                             QString(), velmora::decryptedFileName(input));
                if (!target.isEmpty()) {
                    // The new attempt takes over then, hence the return: falling through would
                    // call it a second time, and too early. intoEditor is off because the user has
                    // just picked a file.
                    start(input, target, false, then);
                    return;
                }
            } else {
                finish(result, input, chosen, intoEditor);
            }
            if (then)
                then();
        });
    // A run that did not start will not reach the handler above, so a waiting caller is released
    // here.
    if (!started && then)
        then();
}

void DecryptFileCommand::finish(velmora::DecryptFileResult &result, const QString &input, const QString &chosen,
                                bool intoEditor)
{
    // Cancels and file problems are dealt with before the engine's error, so the code below
    // handles a run that got as far as the engine's verdict.
    if (FileOutcome::ended(host(), title(), result.cancelled(), result.problem))
        return;
    if (result.error) {
        crypt().reportError(result.error);
        // As after a failed decryption of the text: a kept passphrase may be the wrong one.
        crypt().clearPassphrase();
        QString extra;
        // gpgme_err_code() strips the error source, which a plain comparison with
        // GPG_ERR_NO_SECKEY would trip over. The recipients are named for this error alone, where
        // they tell the user whose key is needed.
        if (gpgme_err_code(result.error) == GPG_ERR_NO_SECKEY && !result.recipientsNamed.isEmpty())
            extra = tr("It is encrypted for %1.").arg(result.recipientsNamed.join(QStringLiteral(", ")));
        message(QMessageBox::Critical,
                tr("Cannot decrypt %1:\n%2")
                    .arg(velmora::isolated(input), FileOutcome::engineText(crypt(), result, extra)));
        return;
    }
    // The limit is inclusive: 16 << 20 is 16777216 bytes, so a text of that size may be shown and
    // one byte more goes to a file. The size is tested before head() brings the content into
    // memory.
    if (intoEditor && result.size <= editorLimit) {
        const QByteArray bytes = result.staged->head(result.size);
        // A short read must not pass for the whole message. Then, as with binary content, the
        // plaintext is saved as a file instead.
        if (bytes.size() == result.size && isText(bytes)) {
            host().showBytes(bytes);
            host().showSignatures(result.signatures);
            return;
        }
    }
    host().showSignatures(result.signatures);
    save(result, input, chosen);
}

void DecryptFileCommand::save(velmora::DecryptFileResult &result, const QString &input, const QString &chosen)
{
    const QString ownName = velmora::decryptedFileName(input);
    const QString name = result.storedName.isEmpty() ? ownName : result.storedName;
    // For /a/x.gpg carrying the stored name report.txt the first target is /a/report.txt; without
    // a stored name it is ownName in /a.
    QString target = chosen.isEmpty() ? QDir(QFileInfo(input).absolutePath()).filePath(name) : chosen;
    // A name chosen in the save dialog has been asked about there.
    bool replace = !chosen.isEmpty();
    // Each round tries one target. The loop ends on a successful commit, a closed dialog or an
    // error that another name would not cure.
    for (;;) {
        if (result.staged->commit(target, replace)) {
            host().showStatus(tr("Decrypted into %1").arg(velmora::isolated(target)));
            return;
        }
        const int error = result.staged->error();
        // A name the folder cannot take: the message's own name, then the save dialog; the
        // output waits meanwhile.
        const bool badName = error == ENAMETOOLONG || error == EINVAL || error == EILSEQ;
        // Comparing with ownName keeps this fallback to a single try: if ownName is refused too,
        // the dialog below takes over. replace stays false, so a file already called ownName still
        // leads to a question.
        if (badName && !replace && QFileInfo(target).fileName() != ownName) {
            target = QDir(QFileInfo(input).absolutePath()).filePath(ownName);
            continue;
        }
        if (badName) {
            message(QMessageBox::Warning, FileOutcome::problemText({target, error, true}) + QStringLiteral("\n\n") +
                                              tr("Choose another name for the decrypted file."));
            target =
                host().chooseFileName(CommandHost::FileChoice::Save, tr("Save Decrypted File"), QString(), ownName);
            if (target.isEmpty()) {
                host().showStatus(tr("The decrypted file was not saved"));
                return;
            }
            replace = true;
            continue;
        }
        if (error != EEXIST) {
            message(QMessageBox::Warning, FileOutcome::problemText({target, error, true}));
            return;
        }
        // The save dialog asks whether to replace the file that is there.
        target = host().chooseFileName(CommandHost::FileChoice::Save, tr("Save Decrypted File"), QString(), target);
        if (target.isEmpty()) {
            host().showStatus(tr("The decrypted file was not saved"));
            return;
        }
        replace = true;
    }
}
