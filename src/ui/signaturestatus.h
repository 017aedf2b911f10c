#pragma once

#include "signatureverdict.h"

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;

// The verdict on the signatures of the last decryption or verification, coloured by its kind,
// until the text changes.
class SignatureStatus : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind)
    Q_PROPERTY(QString text READ text)

public:
    explicit SignatureStatus(QWidget *parent = nullptr);

    void showVerdict(const velmora::SignatureVerdict &verdict);
    void clear();
    QString text() const;
    QString kind() const { return m_kind; }

private:
    QLabel *m_label = nullptr;
    QToolButton *m_close = nullptr;
    QString m_kind;
};
