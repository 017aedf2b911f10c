#pragma once

#include "cryptcore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// Asks for the user id, password, expiry and algorithm of a new key pair.
class GenerateKeyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GenerateKeyDialog(QWidget *parent = nullptr);
    ~GenerateKeyDialog() override;

    // What was entered; the password moves into the result and leaves the fields.
    velmora::GenerateKeyParams takeParams();

    // Why name and e-mail address (trimmed) cannot make a user id; empty when they can.
    static QString userIdProblem(const QString &name, const QString &email);

public slots:
    void accept() override;

private:
    // Why the input cannot be used; empty when it can.
    QString problem() const;

    QLineEdit *nameEdit = nullptr;
    QLineEdit *emailEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *repeatEdit = nullptr;
    QDateEdit *expiresEdit = nullptr;
    QCheckBox *neverExpiresBox = nullptr;
    QComboBox *algorithmBox = nullptr;
};
