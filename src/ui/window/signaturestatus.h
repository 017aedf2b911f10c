#pragma once

#include "signatureverdict.h"

#include <QFrame>
#include <QList>

class QLabel;
class QPushButton;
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

    // subject names what was checked (a file) when it is not the editor's text.
    void showVerdict(const velmora::SignatureVerdict &verdict, const QString &subject = QString());
    void clear();
    // The key of the verdict's uncertified signer was certified meanwhile.
    void keyCertified(const QString &fingerprint);
    QString text() const;
    QString kind() const { return m_kind; }
    // The fingerprint of the verdict's signer that nothing vouches for, or empty.
    QString uncertifiedFingerprint() const { return m_uncertified; }
    // The background of a verdict of this kind, and of the text it covers.
    static QString colourOf(velmora::SignatureKind kind);

signals:
    // The user wants to certify the key of a correct signature that nothing vouches for.
    void certifyRequested(const QString &fingerprint);

private:
    QLabel *m_label = nullptr;
    QPushButton *m_certify = nullptr;
    QToolButton *m_close = nullptr;
    QString m_kind;
    QString m_uncertified;
};
