#pragma once

#include <QByteArray>
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for a new password twice; OK only when both agree and are not empty.
class PasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PasswordDialog(QWidget *parent = nullptr);
    ~PasswordDialog() override;

    // The password as UTF-8; wipe it when done.
    QByteArray password() const;

private:
    void check();

    QLineEdit *m_password = nullptr;
    QLineEdit *m_repeat = nullptr;
    QLabel *m_mismatch = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
