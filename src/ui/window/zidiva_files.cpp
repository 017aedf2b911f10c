/*
 * Moves text between the editor and disk, and guards unsaved edits when a document is opened or
 * the window closes. A load reads the file under a size limit, decodes it into text plus a
 * TextFile format, and records format and name only once the editor holds the text; a save encodes
 * with that same format. Large texts are built through the runner, so loadFile() can return before
 * the load is done. maybeSave() stands before each step that asks about lost edits, and its false
 * result stops that step.
 */
#include "zidiva.h"

#include "documentswap.h"
#include "filewriter.h"
#include "operationrunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextDocument>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The editor holds a text in about six times its size (the bytes read, the text, the document
// and its blocks): 20 MiB keeps the window within three times that plus 100 MiB, and is still
// far more than anyone edits in a plain-text window.
constexpr qint64 maxFileBytes = qint64(20) * 1024 * 1024;

// The reasons have no full stop, since loadFile() puts them into a sentence that ends with one.
QString notRegularReason(bool directory)
{
    return directory ? ZidIva::tr("It is a folder, not a file")
                     : ZidIva::tr("It is not a regular file but a device, pipe or socket");
}

// The limit is worked out from the constant: 20971520 / 1048576 shows as 20 MiB.
QString tooLargeReason()
{
    return ZidIva::tr("It is larger than %1 MiB, the most the editor holds well: it needs about six times a "
                      "text's size in memory. Use Decrypt File or Encrypt File for larger files")
        .arg(maxFileBytes / (1024 * 1024));
}

// Reads the whole of a regular file of at most maxFileBytes; otherwise gives the reason.
bool readWholeFile(const QString &fileName, QByteArray *bytes, QString *reason)
{
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without waiting and looked at before anything is read: a FIFO would wait for a
    // writer for good, and a check by name alone could meet another file when it is opened.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno is read at once, before another call can overwrite it.
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *reason = notRegularReason(S_ISDIR(status.st_mode));
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile takes over the descriptor and closes it when it goes out of scope, on
    // each return below. Until then it has to be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = file.errorString();
        ::close(fd);
        return false;
    }
#else
    file.setFileName(fileName);
    const QFileInfo info(fileName);
    // A missing file passes this test on purpose, so that open() below fails and supplies the
    // system's reason.
    if (info.exists() && !info.isFile()) {
        *reason = notRegularReason(info.isDir());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
#endif
    // Turns away a file that admits to being too large before any of it is read into memory.
    if (file.size() > maxFileBytes) {
        *reason = tooLargeReason();
        return false;
    }
    // The size can be wrong (files under /proc) or grow while being read.
    *bytes = file.read(maxFileBytes + 1);
    // One byte over the limit was asked for: a file of exactly 20971520 bytes passes, while a
    // longer one gives 20971521 and is refused without being read to its end.
    if (bytes->size() > maxFileBytes) {
        bytes->clear();
        *reason = tooLargeReason();
        return false;
    }
    // A read that failed midway returns fewer bytes, which would look like a shorter file; saving
    // that text would then cut the file on disk.
    if (file.error() != QFileDevice::NoError) {
        bytes->clear();
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

void ZidIva::open()
{
    // Asked before the file dialog, so a Cancel here, or a save that fails, leaves the current
    // document in place.
    if (!maybeSave())
        return;
    const QString fileName = chooseFileName(FileChoice::Open);
    if (!fileName.isEmpty())
        loadFile(fileName);
}

// Does not ask about unsaved edits, unlike open() and openRequested(): a successful load replaces
// them.
void ZidIva::openFile(const QString &fileName)
{
    loadFile(fileName);
}

// False means only that an operation is running and nothing was done. True means the request was
// dealt with, even if the user chose Cancel or the file could not be read.
bool ZidIva::openRequested(const QString &fileName)
{
    if (runner->isBusy())
        return false;
    if (maybeSave())
        loadFile(fileName);
    return true;
}

bool ZidIva::save()
{
    if (curFile.isEmpty())
        return saveAs();
    return saveFile(curFile);
}

// A cancelled dialog counts as not saved, which through maybeSave() also stops the open or close
// that led here.
bool ZidIva::saveAs()
{
    const QString fileName = chooseFileName(FileChoice::Save);
    if (fileName.isEmpty())
        return false;
    return saveFile(fileName);
}

void ZidIva::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    edit->document()->print(&printer);
    statusBar()->showMessage(tr("Ready"), 2000);
}

// The busy test comes first, so even a close without asking waits for the running operation. When
// that ends, the runner's finished handler calls close() again and this method runs a second time
// with the runner idle.
void ZidIva::closeEvent(QCloseEvent *event)
{
    // No waiting here: the operation may need the event loop for its prompt. The close is
    // asked again once it has ended.
    if (runner->isBusy()) {
        closePending = true;
        runner->cancel();
        event->ignore();
        return;
    }
    // Neither maybeSave() nor saveLayout() runs on this path: unsaved edits are dropped.
    if (closingUnasked) {
        event->accept();
        emit closedWithoutAsking();
        return;
    }
    if (maybeSave()) {
        event->accept();
        saveLayout();
    } else {
        event->ignore();
    }
}

QString ZidIva::chooseFileName(FileChoice choice, const QString &caption, const QString &filter,
                               const QString &suggestedName)
{
    QString start = lastFolder;
    if (start.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents location can be empty or name a folder that does not exist; the home
        // folder stands in for it then.
        start = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    // A suggested name wins over the current file's. With lastFolder /home/me/docs and the
    // suggestion key.asc, the dialog starts at /home/me/docs/key.asc.
    if (choice == FileChoice::Save && !suggestedName.isEmpty())
        start = QDir(start).filePath(suggestedName);
    else if (choice == FileChoice::Save && !curFile.isEmpty())
        start = QDir(start).filePath(strippedName(curFile));
    const QString fileName = choice == FileChoice::Open ? QFileDialog::getOpenFileName(this, caption, start, filter)
                                                        : QFileDialog::getSaveFileName(this, caption, start, filter);
    // A cancelled dialog gives an empty name and must not wipe the remembered folder.
    if (!fileName.isEmpty())
        lastFolder = QFileInfo(fileName).absolutePath();
    return fileName;
}

// Until loaded() runs, the old text, format and file name stay together, so a failed read or a No
// leaves the document as it was.
void ZidIva::loadFile(const QString &fileName)
{
    QByteArray bytes;
    QString reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = readWholeFile(fileName, &bytes, &reason);
    QApplication::restoreOverrideCursor();
    if (!read) {
        showMessage(QMessageBox::Warning, tr("Application"), tr("Cannot read file %1:\n%2.").arg(fileName, reason));
        return;
    }

    QString text;
    const TextFile format = TextFile::decode(bytes, &text);
    // The text is decoded by now; this frees up to 20 MiB before the document is built.
    bytes.clear();
    if (!format.isFaithful()) {
        QMessageBox box(QMessageBox::Warning, tr("Application"),
                        tr("The file %1 holds bytes that the editor cannot show as they are, such as zero bytes "
                           "or broken characters.\nSaving it would change the file.\n\nOpen it all the same?")
                            .arg(fileName),
                        QMessageBox::Yes | QMessageBox::No, this);
        // Otherwise a file name that looks like HTML would be rendered as markup.
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }

    // Captures by value, because for a large text it runs after loadFile() has returned.
    const auto loaded = [this, format, fileName] {
        textFile = format;
        setCurrentFile(fileName);
        statusBar()->showMessage(tr("File loaded"), 2000);
    };
    if (text.size() <= DocumentSwap::largeText) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        edit->setPlainText(text);
        QApplication::restoreOverrideCursor();
        loaded();
        return;
    }
    // Built beside the editor, which goes on painting meanwhile; like setPlainText, without undo.
    const std::shared_ptr<PreparedText> prepared = prepareText();
    // The bool result carries nothing: the document travels in prepared, which both callbacks
    // share and so keep alive until the last one is gone.
    runner->start<bool>(
        tr("Loading"), velmora::RunOptions(),
        [text, prepared](const velmora::RunOptions &) {
            prepared->finishText(text);
            return true;
        },
        [this, prepared, loaded](bool &) {
            // Without a document nothing is swapped in and loaded() is skipped, so name and format
            // still match the text shown.
            QTextDocument *document = prepared->takeDocument();
            if (!document)
                return;
            documentSwap->swapIn(document, DocumentSwap::History::Clear);
            loaded();
        });
}

bool ZidIva::saveFile(const QString &fileName)
{
    // No text mode: the line ends are the file's own, restored by its format. The raw text:
    // toPlainText() would turn no-break spaces into plain ones.
    const QString text = edit->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (!textFile.canEncode(text)) {
        const auto answer = showMessage(QMessageBox::Question, tr("File"),
                                        tr("This file is stored as Latin-1, which cannot hold some of the new "
                                           "characters. Save it as UTF-8?"),
                                        QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save);
        // Any answer but Save ends here, before the encoding changes or the file is touched.
        if (answer != QMessageBox::Save)
            return false;
        textFile.setEncoding(TextFile::Encoding::Utf8);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray bytes = textFile.encode(text);
    QString reason;
    const bool written = velmora::writeFileAtomically(fileName, bytes, false, &reason);
    QApplication::restoreOverrideCursor();
    if (!written) {
        showMessage(QMessageBox::Warning, tr("File"), tr("Cannot write file %1:\n%2.").arg(fileName, reason));
        return false;
    }

    // Reached only after a successful write, so a failed Save As keeps the former file name.
    setCurrentFile(fileName);
    statusBar()->showMessage(tr("Saved '%1'").arg(fileName), 2000);
    return true;
}

// True means the caller may go on: nothing was modified, the save succeeded or the user chose
// Discard. A failed or cancelled save gives false, so the text is not lost.
bool ZidIva::maybeSave()
{
    if (!edit->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, tr("Application"), tr("The document has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return save();
    if (answer == QMessageBox::Cancel)
        return false;
    return true;
}
