#include "textedit.h"

#include "documentswap.h"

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
