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
    // A copy is the selection's plain text as the engine would read it: Qt's own also renders the
    // selection as HTML on the GUI thread (a second for a large message) and turns no-break spaces
    // into blanks, which breaks a signature over the copied text.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    // Tab inserts a tab; Ctrl+Tab and Ctrl+Shift+Tab move on to the next or previous widget.
    void keyPressEvent(QKeyEvent *event) override;
};
