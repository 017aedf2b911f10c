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

    void showVerdict(const velmora::SignatureVerdict &verdict);
    void clear();
    // The key of the verdict's uncertified signer was certified meanwhile.
    void keyCertified(const QString &fingerprint);
    // The key of the verdict's missing signer came into the keyring meanwhile; verified is whether
    // the text was checked again (else the bar says how to).
    void keyImported(const QStringList &fingerprints, bool verified);
    // The signer whose key the keyring lacks (fingerprint or key id); empty when none.
    QString missingKey() const { return m_missing; }
    QString text() const;
    QString kind() const { return m_kind; }
    // The background of a verdict of this kind, and of the text it covers.
    static QString colourOf(velmora::SignatureKind kind);

signals:
    // The user wants to certify the key of a correct signature that nothing vouches for.
    void certifyRequested(const QString &fingerprint);
    // The user wants the missing signer's key looked up (a fingerprint, or a key id).
    void lookUpRequested(const QString &key);

private:
    QLabel *m_label = nullptr;
    QPushButton *m_certify = nullptr;
    QPushButton *m_lookUp = nullptr;
    QToolButton *m_close = nullptr;
    QString m_kind;
    QString m_uncertified;
    QString m_missing;
};
