#pragma once

#include <QPlainTextEdit>

// The window's editor: a QPlainTextEdit that leaves a large paste (or drop) to the window, which
// builds the new text beside it instead of inserting megabytes while the window waits.
class TextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    // text is to replace the selection; nothing was inserted.
    void largeInsertRequested(const QString &text);

protected:
    void insertFromMimeData(const QMimeData *source) override;
    // Tab inserts a tab; Ctrl+Tab and Ctrl+Shift+Tab move on to the next or previous widget.
    void keyPressEvent(QKeyEvent *event) override;
};
