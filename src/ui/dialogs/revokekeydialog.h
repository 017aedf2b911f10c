#pragma once

#include "cryptcore.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;

// Asks why a key is revoked, and for an optional text that says more.
class RevokeKeyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RevokeKeyDialog(const QString &keyName, QWidget *parent = nullptr);
    ~RevokeKeyDialog() override;

    velmora::RevocationReason reason() const;
    QString description() const;

public slots:
    void accept() override;

private:
    QComboBox *reasonBox = nullptr;
    QPlainTextEdit *descriptionEdit = nullptr;
};
