#pragma once

#include <QByteArray>
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks twice for a key's new password; an empty one must be confirmed.
class NewPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewPasswordDialog(const QString &keyName, QWidget *parent = nullptr);
    ~NewPasswordDialog() override;

    // The password as UTF-8, taken out of the fields; wipe it when done.
    QByteArray takePassword();

public slots:
    void accept() override;

private:
    void check();

    QLineEdit *passwordEdit = nullptr;
    QLineEdit *repeatEdit = nullptr;
    QLabel *mismatch = nullptr;
    QDialogButtonBox *buttons = nullptr;
};
