/*
 * Asks twice for a password that will encrypt a message. check() runs on each edit and enables OK
 * only for two equal, non-empty entries, so there is no further test on accepting. The caller
 * reads password() while the dialog still exists, as its destructor empties the fields.
 */
#include "passworddialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Encrypt with Password"));
    auto *intro = new QLabel(tr("Anyone who knows this password can read the message."), this);
    intro->setWordWrap(true);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_repeat = new QLineEdit(this);
    m_repeat->setObjectName(QStringLiteral("repeat"));
    m_repeat->setEchoMode(QLineEdit::Password);
    m_mismatch = new QLabel(tr("The passwords do not match."), this);
    m_mismatch->setObjectName(QStringLiteral("mismatch"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *form = new QFormLayout;
    form->addRow(tr("&Password:"), m_password);
    form->addRow(tr("&Repeat:"), m_repeat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_mismatch);
    layout->addWidget(m_buttons);

    connect(m_password, &QLineEdit::textChanged, this, &PasswordDialog::check);
    connect(m_repeat, &QLineEdit::textChanged, this, &PasswordDialog::check);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing is typed yet, so this disables OK and hides the warning before the dialog is first
    // shown.
    check();
}

PasswordDialog::~PasswordDialog()
{
    // QLineEdit keeps no history of what was typed, but its text stays until replaced.
    m_password->clear();
    m_repeat->clear();
}

// Makes a new copy on each call and leaves the fields filled, so each copy is the caller's to
// wipe.
QByteArray PasswordDialog::password() const
{
    return m_password->text().toUtf8();
}

void PasswordDialog::check()
{
    const bool same = m_password->text() == m_repeat->text();
    // While the second field is empty the warning stays hidden, though OK is already disabled.
    m_mismatch->setVisible(!same && !m_repeat->text().isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(same && !m_password->text().isEmpty());
}
