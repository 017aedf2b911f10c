#include "textedit.h"

#include "documentswap.h"

#include <QKeyEvent>
#include <QMimeData>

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
