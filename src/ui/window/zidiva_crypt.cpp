#include "zidiva.h"

#include "commands/aboutcommand.h"
#include "commands/decryptcommand.h"
#include "commands/encryptcommand.h"
#include "commands/keyimportcommand.h"
#include "commands/textoperation.h"
#include "documentswap.h"
#include "operationrunner.h"
#include "plainmessage.h"
#include "textbytes.h"

#include <QByteArray>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

void ZidIva::encrypt()
{
    command<EncryptCommand>()->trigger();
}

void ZidIva::decrypt()
{
    command<DecryptCommand>()->trigger();
}

void ZidIva::importKeyFromFile()
{
    command<ImportKeyFromFileCommand>()->trigger();
}

void ZidIva::importKeyFromEdit()
{
    command<ImportKeyFromEditorCommand>()->trigger();
}

void ZidIva::about()
{
    command<AboutCommand>()->trigger();
}

void ZidIva::setEditorLimit(qint64 bytes)
{
    TextOperation::setEditorLimit(bytes);
}

void ZidIva::detachFromFile()
{
    if (curFile.isEmpty())
        return;
    setCurrentFile(QString());
    // Nothing holds the text now: no undo may bring back a state that counts as saved.
    edit->document()->setModified(true);
}

void ZidIva::showStatus(const QString &text)
{
    if (!verdictIsCurrent)
        clearSignatures();
    statusBar()->showMessage(text);
}

QMessageBox::StandardButton ZidIva::showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return showPlainMessage(this, icon, title, text, buttons, defaultButton);
}

QString ZidIva::editorText() const
{
    // toPlainText() would turn no-break spaces into blanks and line separators into line ends,
    // which breaks signatures over them.
    return DocumentSwap::engineText(edit->document()->toRawText());
}

QByteArray ZidIva::editorBytes() const
{
    return DocumentSwap::engineBytes(edit->document()->toRawText());
}

QString ZidIva::editorRawText() const
{
    return edit->document()->toRawText();
}

QString ZidIva::textFromBytes(const QByteArray &bytes, bool *marked)
{
    return ::textFromBytes(bytes, marked);
}

void ZidIva::showBytes(const QByteArray &bytes, PreparedText *prepared)
{
    bool marked = false;
    if (QTextDocument *document = prepared ? prepared->take(bytes, &marked) : nullptr)
        documentSwap->swapIn(document, DocumentSwap::History::KeepOld);
    else
        replaceText(::textFromBytes(bytes, &marked));
    if (marked)
        statusBar()->showMessage(
            tr("Some bytes of the text are not UTF-8; they are shown as %1.").arg(QChar(QChar::ReplacementCharacter)));
}

void ZidIva::replaceText(const QString &text)
{
    QTextDocument *document = edit->document();
    if (text.size() > DocumentSwap::largeText || document->characterCount() > DocumentSwap::largeText) {
        // Removing megabytes as an undo step costs more than building the new text anew.
        documentSwap->swapIn(DocumentSwap::build(text, documentSwap->look(), thread()), DocumentSwap::History::KeepOld);
        return;
    }
    // One edit block, not setPlainText: the replaced text stays one undo step away.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

std::shared_ptr<PreparedText> ZidIva::prepareText() const
{
    return std::make_shared<PreparedText>(documentSwap->look(), thread());
}

void ZidIva::insertLargeText(const QString &pasted)
{
    // The editor's text with the paste in place of the selection, built on the worker.
    const QTextCursor cursor = edit->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QString raw = edit->document()->toRawText();
    const int before = edit->document()->characterCount();
    const std::shared_ptr<PreparedText> prepared = prepareText();
    runner->start<bool>(
        tr("Pasting"), velmora::RunOptions(),
        [raw, pasted, start, end, prepared](const velmora::RunOptions &) {
            // Into an empty editor or over all of it, the pasted text itself, not a copy.
            prepared->finishText(start == 0 && end >= raw.size() ? pasted : raw.left(start) + pasted + raw.mid(end));
            return true;
        },
        [this, prepared, start, end, before](bool &) {
            QTextDocument *document = prepared->takeDocument();
            if (!document)
                return;
            // The cursor goes after the pasted text, as with a paste into the editor's own document.
            const int inserted = document->characterCount() - (before - (end - start));
            documentSwap->swapIn(document, DocumentSwap::History::KeepOld, start + inserted);
        });
}
