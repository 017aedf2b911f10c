#include "zidiva.h"

#include "operationrunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextStream>

void ZidIva::open()
{
    if (!maybeSave())
        return;
    const QString fileName = QFileDialog::getOpenFileName(this);
    if (!fileName.isEmpty())
        loadFile(fileName);
}

// False means that the text is not on disk, be it through a cancelled name dialog, a refused
// change of encoding or a failed write. maybeSave() passes that on to keep the document open.
bool ZidIva::save()
{
    if (curFile.isEmpty())
        return saveAs();
    return saveFile(curFile);
}

bool ZidIva::saveAs()
{
    const QString fileName = QFileDialog::getSaveFileName(this);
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
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void ZidIva::loadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::warning(this, tr("Application"), tr("Cannot read file %1:\n%2.").arg(fileName, file.errorString()),
                             QMessageBox::Ok);
        return;
    }

    // UTF-8 unless the file starts with another Unicode byte-order mark.
    QTextStream in(&file);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    edit->setPlainText(in.readAll());
    QApplication::restoreOverrideCursor();

    setCurrentFile(fileName);
    statusBar()->showMessage(tr("File loaded"), 2000);
}

bool ZidIva::saveFile(const QString &fileName)
{
    // Written to a temporary file that replaces the old one only once all of it is on disk,
    // so a full disk or a vanished directory never costs the user the previous version.
    QSaveFile file(fileName);
    const auto fail = [this, &fileName](const QString &reason) {
        QMessageBox::warning(this, tr("File"), tr("Cannot write file %1:\n%2.").arg(fileName, reason), QMessageBox::Ok);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(file.errorString());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray bytes = edit->document()->toPlainText().toUtf8();
    // A write that stops short (the disk filled up) reports no reason; the next one gives it.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    const bool written = done == bytes.size() && file.commit();
    QApplication::restoreOverrideCursor();
    if (!written)
        return fail(file.errorString());

    setCurrentFile(fileName);
    statusBar()->showMessage(tr("Saved '%1'").arg(fileName), 2000);
    return true;
}

// True means the current text may be replaced or closed: it was unmodified, has been saved, or the
// user discards it. False covers Cancel and also a save that did not succeed, so callers must stop
// there.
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
