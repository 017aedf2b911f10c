/*
 * Takes files dropped on the window or on its editor and works through them one at a time. The
 * drag handlers accept only a drag made up of local files, and only while no operation runs and no
 * earlier drop is being handled. Accepted names join pendingDrops; openNextDroppedFile takes one,
 * picks an action from the file's first bytes and hands on to continueDrops, which comes back
 * through the event loop. handlingDrops stays set from the first file until the queue is found
 * empty.
 */
#include "zidiva.h"

#include "commands/decryptfilecommand.h"
#include "commands/keyimportcommand.h"
#include "commands/verifyfilecommand.h"
#include "cryptfiles.h"
#include "operationrunner.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

// Enough to see the first armor line behind a few lines of text.
constexpr qint64 headBytes = 64 * 1024;
// Key files are small; a larger one is no key file anyone means to import.
constexpr qint64 maxKeyFileBytes = qint64(64) << 20;

} // namespace

QStringList ZidIva::droppedFiles(const QMimeData *mime) const
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        // One link that is not local rejects the whole drag: two files and a web address give an
        // empty list, not two names.
        if (!url.isLocalFile())
            return QStringList();
        files.append(url.toLocalFile());
    }
    return files;
}

void ZidIva::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty() && !runner->isBusy() && !handlingDrops)
        event->acceptProposedAction();
}

void ZidIva::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty() && !runner->isBusy() && !handlingDrops)
        event->acceptProposedAction();
}

void ZidIva::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty() || runner->isBusy() || handlingDrops)
        return;
    event->acceptProposedAction();
    openDroppedFiles(files);
}

// Drags reach the editor's viewport before the window, so they are caught here. False leaves
// dropped text to the editor; true keeps a file drag from it, even one refused because the window
// is busy.
bool ZidIva::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edit->viewport())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (droppedFiles(drag->mimeData()).isEmpty())
            return false;
        if (runner->isBusy() || handlingDrops)
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (droppedFiles(drop->mimeData()).isEmpty())
            return false;
        dropEvent(drop);
        return true;
    }
    default:
        return false;
    }
}

void ZidIva::openDroppedFiles(const QStringList &fileNames)
{
    // Names are queued before the check, so a call made during a run only lengthens the queue that
    // run is emptying.
    pendingDrops += fileNames;
    if (handlingDrops)
        return;
    handlingDrops = true;
    openNextDroppedFile();
}

void ZidIva::continueDrops()
{
    // After the handler that called this has returned.
    QMetaObject::invokeMethod(this, &ZidIva::openNextDroppedFile, Qt::QueuedConnection);
}

void ZidIva::openNextDroppedFile()
{
    if (pendingDrops.isEmpty()) {
        handlingDrops = false;
        return;
    }
    // An import refreshes the key list after its summary: the next file waits for that too.
    if (runner->isBusy()) {
        // Single-shot, or later operations would also advance the queue.
        connect(runner, &OperationRunner::finished, this, &ZidIva::continueDrops, Qt::SingleShotConnection);
        return;
    }
    // From here each path must lead to continueDrops exactly once; without it handlingDrops would
    // stay set and further drops would be refused.
    const QString fileName = pendingDrops.takeFirst();
    QFile file(fileName);
    const QFileInfo info(fileName);
    // isFile() comes first so that a pipe is never opened, which could block the window.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = info.isDir() ? tr("It is a folder, not a file")
                               : info.exists() && !info.isFile()
                                   ? tr("It is not a regular file but a device, pipe or socket")
                                   : file.errorString();
        showMessage(QMessageBox::Warning, tr("Application"), tr("Cannot read file %1:\n%2.").arg(fileName, reason));
        continueDrops();
        return;
    }
    const QByteArray head = file.read(headBytes);
    switch (velmora::classifyFile(head)) {
    case velmora::FileKind::Key: {
        // The second read goes on where the head ended, so the head is put in front.
        const QByteArray bytes = info.size() <= maxKeyFileBytes ? head + file.read(maxKeyFileBytes) : QByteArray();
        file.close();
        if (bytes.isEmpty() || file.error() != QFileDevice::NoError) {
            showMessage(QMessageBox::Warning, tr("Application"),
                        tr("Cannot read file %1:\n%2.").arg(fileName, file.errorString()));
            continueDrops();
            return;
        }
        command<ImportKeyFromFileCommand>()->importData(bytes);
        continueDrops();
        return;
    }
    case velmora::FileKind::Message:
        file.close();
        // The command may finish later, so the queue moves on from its callback.
        command<DecryptFileCommand>()->decryptFile(fileName, true, [this] { continueDrops(); });
        return;
    case velmora::FileKind::Signature:
        file.close();
        command<VerifyFileCommand>()->verifySignatureFile(fileName, [this] { continueDrops(); });
        return;
    default:
        file.close();
        // Declining here skips this file only; the remaining ones still follow.
        if (maybeSave())
            loadFile(fileName);
        continueDrops();
        return;
    }
}
