#include "textedit.h"

#include "documentswap.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

QMimeData *TextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    // The whole text comes out of the document in one piece, without walking its fragments.
    const bool all = cursor.selectionStart() == 0 && cursor.selectionEnd() >= document()->characterCount() - 1;
    data->setText(DocumentSwap::engineText(all ? document()->toRawText() : cursor.selectedText()));
    return data;
}

void TextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source && !isReadOnly() && source->hasText()) {
        const QString text = source->text();
        if (text.size() > DocumentSwap::largeText) {
            emit largeInsertRequested(text);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TextEdit::keyPressEvent(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        // QPlainTextEdit's own refuses while the text is editable: that is what keeps Tab a tab.
        QWidget::focusNextPrevChild(!back);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
