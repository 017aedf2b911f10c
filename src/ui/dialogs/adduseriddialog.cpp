#include "adduseriddialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QVBoxLayout>

AddUserIdDialog::AddUserIdDialog(const QString &keyName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addUserIdDialog"));
    setWindowTitle(tr("Add User ID"));
    auto *intro =
        new QLabel(tr("A further name and e-mail address for %1, for example a new address.").arg(keyName), this);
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

QString AddUserIdDialog::problem(const QString &name, const QString &email)
{
    if (name.trimmed().isEmpty() && email.trimmed().isEmpty())
        return tr("Enter a name or an e-mail address.");
    static const QRegularExpression mailPattern(QStringLiteral("^[^@\\s<>]+@[^@\\s<>]+\\.[^@\\s<>]+$"));
    if (!email.trimmed().isEmpty() && !mailPattern.match(email.trimmed()).hasMatch())
        return tr("The e-mail address must look like name@example.org.");
    if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')))
        return tr("The name must not contain \"<\" or \">\".");
    return QString();
}

void AddUserIdDialog::accept()
{
    const QString why = problem(name(), email());
    if (!why.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), why);
        return;
    }
    QDialog::accept();
}
