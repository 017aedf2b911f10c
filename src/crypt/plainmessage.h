#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The one message box of the program: its text is plain text, never markup, because file names,
// engine texts and user ids are anyone's to choose. Returns the button pressed.
QMessageBox::StandardButton showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                             const QString &text,
                                             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
