/*
 * Collects a name and an e-mail address for a further user id of an existing key. OK leads to
 * accept(), which runs the trimmed fields through problem() and closes the dialog only when that
 * returns nothing; the caller then reads name() and email().
 */
#include "adduseriddialog.h"

#include "generatekeydialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

AddUserIdDialog::AddUserIdDialog(const QString &keyName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addUserIdDialog"));
    setWindowTitle(tr("Add User ID"));
    auto *intro =
        new QLabel(tr("A further name and e-mail address for %1, for example a new address.").arg(keyName), this);
    // The key name comes from the key and may hold "<" or ">"; plain text keeps the label from
    // reading it as markup.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("name"));
    emailEdit = new QLineEdit(this);
    emailEdit->setObjectName(QStringLiteral("email"));

    auto *form = new QFormLayout;
    form->addRow(tr("&Name:"), nameEdit);
    form->addRow(tr("&E-mail:"), emailEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AddUserIdDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

AddUserIdDialog::~AddUserIdDialog() = default;

QString AddUserIdDialog::name() const
{
    return nameEdit->text().trimmed();
}

QString AddUserIdDialog::email() const
{
    return emailEdit->text().trimmed();
}

// Trims again because it is static and may be given raw input, while the rules it passes on to
// expect trimmed text.
QString AddUserIdDialog::problem(const QString &name, const QString &email)
{
    // The same rules as for a new key's user id.
    return GenerateKeyDialog::userIdProblem(name.trimmed(), email.trimmed());
}

void AddUserIdDialog::accept()
{
    const QString why = problem(name(), email());
    if (!why.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), why);
        // Returning without QDialog::accept() keeps the dialog open with the input intact.
        return;
    }
    QDialog::accept();
}
