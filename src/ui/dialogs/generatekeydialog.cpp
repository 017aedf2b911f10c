/*
 * Collects what is needed to make a key pair and checks it before the dialog may close. OK leads
 * to accept(), which refuses input that problem() objects to and asks again about an empty
 * password. After acceptance the caller fetches everything with one call of takeParams(); that
 * call empties the password fields, so a second one would return an empty passphrase. The user id
 * rules are static so that other dialogs can apply them too.
 */
#include "generatekeydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

GenerateKeyDialog::GenerateKeyDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("generateKeyDialog"));
    setWindowTitle(tr("Generate Key Pair"));

    const auto lineEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    nameEdit = lineEdit("name");
    emailEdit = lineEdit("email");
    passwordEdit = lineEdit("password");
    passwordEdit->setEchoMode(QLineEdit::Password);
    repeatEdit = lineEdit("passwordRepeat");
    repeatEdit->setEchoMode(QLineEdit::Password);

    expiresEdit = new QDateEdit(QDate::currentDate().addYears(3), this);
    expiresEdit->setObjectName(QStringLiteral("expires"));
    expiresEdit->setCalendarPopup(true);
    // The field takes no date before tomorrow, which is why problem() has no check of its own for
    // the date.
    expiresEdit->setMinimumDate(QDate::currentDate().addDays(1));
    expiresEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    neverExpiresBox = new QCheckBox(tr("Never expires"), this);
    neverExpiresBox->setObjectName(QStringLiteral("neverExpires"));
    connect(neverExpiresBox, &QCheckBox::toggled, expiresEdit, &QWidget::setDisabled);

    algorithmBox = new QComboBox(this);
    algorithmBox->setObjectName(QStringLiteral("algorithm"));
    // The item data is what takeParams() hands on as the algorithm; the visible label can be
    // translated or reworded freely.
    algorithmBox->addItem(tr("Ed25519 / Curve25519 (recommended)"), QStringLiteral("future-default"));
    algorithmBox->addItem(tr("RSA 3072 (for older programs)"), QStringLiteral("rsa3072"));

    auto *form = new QFormLayout;
    form->addRow(tr("&Name:"), nameEdit);
    form->addRow(tr("&E-mail:"), emailEdit);
    form->addRow(tr("&Password:"), passwordEdit);
    form->addRow(tr("&Repeat password:"), repeatEdit);
    form->addRow(tr("E&xpires:"), expiresEdit);
    form->addRow(QString(), neverExpiresBox);
    form->addRow(tr("&Algorithm:"), algorithmBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Generate"));
    connect(buttons, &QDialogButtonBox::accepted, this, &GenerateKeyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

GenerateKeyDialog::~GenerateKeyDialog()
{
    // Covers a dialog that was cancelled, where takeParams() has not emptied the fields.
    passwordEdit->clear();
    repeatEdit->clear();
}

QString GenerateKeyDialog::userIdProblem(const QString &name, const QString &email)
{
    // Either one alone is enough: a name without an address passes, and so does an address without
    // a name.
    if (name.isEmpty() && email.isEmpty())
        return tr("Enter a name or an e-mail address.");
    if (!velmora::fitForUserId(name) || !velmora::fitForUserId(email))
        return tr("The name and the e-mail address must not contain control characters, line breaks or "
                  "characters that change the writing direction.");
    static const QRegularExpression mailPattern(QStringLiteral("^[^@\\s<>]+@[^@\\s<>]+\\.[^@\\s<>]+$"));
    if (!email.isEmpty() && !mailPattern.match(email).hasMatch())
        return tr("The e-mail address must look like name@example.org.");
    // Angle brackets set off the address in a user id, as in "Name <mail>", so one in the name
    // would blur where the address starts.
    if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')))
        return tr("The name must not contain \"<\" or \">\".");
    return QString();
}

QString GenerateKeyDialog::problem() const
{
    // Trimmed just as in takeParams(), so the text checked is the text handed out.
    const QString why = userIdProblem(nameEdit->text().trimmed(), emailEdit->text().trimmed());
    if (!why.isEmpty())
        return why;
    // Passwords are compared untrimmed, since takeParams() keeps their spaces: "abc" and "abc "
    // differ.
    if (passwordEdit->text() != repeatEdit->text())
        return tr("The two passwords differ.");
    return QString();
}

void GenerateKeyDialog::accept()
{
    const QString why = problem();
    if (!why.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), why);
        return;
    }
    // The two fields are known to be equal here, so looking at one is enough.
    if (passwordEdit->text().isEmpty()) {
        const auto answer = QMessageBox::warning(
            this, windowTitle(),
            tr("Without a password the secret key is not protected: anyone who can read your keyring can "
               "read your messages. Make the key without a password?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // No is the default button, and closing the box does not count as Yes either; the dialog
        // then stays open for a password.
        if (answer != QMessageBox::Yes)
            return;
    }
    QDialog::accept();
}

// The passphrase is copied as UTF-8 before the fields are cleared, so that order must stay. For a
// chosen day the expiry comes out at 23:54:59 local time; with "Never expires" ticked,
// params.expires keeps its default.
velmora::GenerateKeyParams GenerateKeyDialog::takeParams()
{
    velmora::GenerateKeyParams params;
    params.name = nameEdit->text().trimmed();
    params.email = emailEdit->text().trimmed();
    params.passphrase = passwordEdit->text().toUtf8();
    passwordEdit->clear();
    repeatEdit->clear();
    // The end of the chosen day, so the key is still good on that date; a few minutes before
    // midnight, because the engine counts the seconds from its own, later start.
    if (!neverExpiresBox->isChecked())
        params.expires = expiresEdit->date().endOfDay().addSecs(-300);
    params.algorithm = algorithmBox->currentData().toString();
    return params;
}
