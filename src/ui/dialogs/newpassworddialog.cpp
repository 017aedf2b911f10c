/*
 * Asks twice for a key's new password and hands it over once. check() runs on each edit and allows
 * OK while both fields agree, even if both are empty; accept() then asks before an empty one goes
 * through. The caller reads the result with takePassword() after the dialog is accepted, which
 * empties the fields.
 */
#include "newpassworddialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

NewPasswordDialog::NewPasswordDialog(const QString &keyName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("newPasswordDialog"));
    setWindowTitle(tr("New Password"));
    auto *intro = new QLabel(tr("The new password for %1:").arg(keyName), this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("password"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    repeatEdit = new QLineEdit(this);
    repeatEdit->setObjectName(QStringLiteral("passwordRepeat"));
    repeatEdit->setEchoMode(QLineEdit::Password);
    mismatch = new QLabel(tr("The passwords do not match."), this);
    mismatch->setObjectName(QStringLiteral("mismatch"));
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *form = new QFormLayout;
    form->addRow(tr("New &password:"), passwordEdit);
    form->addRow(tr("&Repeat:"), repeatEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(mismatch);
    layout->addWidget(buttons);

    connect(passwordEdit, &QLineEdit::textChanged, this, &NewPasswordDialog::check);
    connect(repeatEdit, &QLineEdit::textChanged, this, &NewPasswordDialog::check);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // At the start both fields are empty and so agree: OK is enabled and the warning hidden.
    check();
}

// Empties the fields even if the dialog was cancelled or takePassword() was not called. The
// widgets still exist here, as a dialog's children are deleted after this body.
NewPasswordDialog::~NewPasswordDialog()
{
    passwordEdit->clear();
    repeatEdit->clear();
}

QByteArray NewPasswordDialog::takePassword()
{
    // Copied before the fields are cleared, so a second call returns an empty array, which looks
    // the same as a password to be removed.
    const QByteArray password = passwordEdit->text().toUtf8();
    passwordEdit->clear();
    repeatEdit->clear();
    return password;
}

void NewPasswordDialog::accept()
{
    // accept() is a public slot and can be called without the OK button, so the match is tested
    // here again.
    if (passwordEdit->text() != repeatEdit->text())
        return;
    if (passwordEdit->text().isEmpty()) {
        const auto answer = QMessageBox::warning(
            this, windowTitle(),
            tr("Without a password the secret key is not protected: anyone who can read your keyring can "
               "read your messages. Remove the password?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Anything but a clear Yes, closing the box included, returns to the open dialog. No is
        // the default, so a stray Return does not remove the password.
        if (answer != QMessageBox::Yes)
            return;
    }
    QDialog::accept();
}

void NewPasswordDialog::check()
{
    const bool same = passwordEdit->text() == repeatEdit->text();
    // The warning waits until something is typed in the second field, so it does not show while
    // the first is being filled; OK is disabled meanwhile.
    mismatch->setVisible(!same && !repeatEdit->text().isEmpty());
    buttons->button(QDialogButtonBox::Ok)->setEnabled(same);
}
