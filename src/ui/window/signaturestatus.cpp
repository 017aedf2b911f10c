/*
 * Shows the result of a signature check as a coloured bar, with buttons for what the user can do
 * about it. A new verdict sets colours, text and buttons together. Later news that the signer's
 * key was certified or imported adds a line and takes the matching button away, but leaves the
 * verdict and its colours as they were. m_uncertified and m_missing hold what the buttons send,
 * and each is empty while its button is hidden.
 */
#include "signaturestatus.h"

#include "isolate.h"
#include "palettecolours.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

SignatureStatus::SignatureStatus(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("signatureStatus"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("signatureText"));
    // Names in keys are anyone's to choose: no markup from them.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAccessibleName(tr("Signature check"));
    m_certify = new QPushButton(tr("Certify..."), this);
    m_certify->setObjectName(QStringLiteral("certifyButton"));
    m_certify->setToolTip(tr("Certify the signer's key once you have compared its fingerprint with its owner"));
    m_certify->hide();
    // The fingerprint is read at the click, not at the connection, so it belongs to the verdict
    // shown at that moment.
    connect(m_certify, &QPushButton::clicked, this, [this] { emit certifyRequested(m_uncertified); });
    m_lookUp = new QPushButton(tr("Look Up Key..."), this);
    m_lookUp->setObjectName(QStringLiteral("lookUpSignerButton"));
    m_lookUp->setToolTip(tr("Look up the signer's key on the key server, then check the signature again"));
    m_lookUp->hide();
    connect(m_lookUp, &QPushButton::clicked, this, [this] { emit lookUpRequested(m_missing); });
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("\u00d7"));
    m_close->setToolTip(tr("Hide the signature check"));
    m_close->setAccessibleName(tr("Hide the signature check"));
    m_close->setAutoRaise(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_certify);
    layout->addWidget(m_lookUp);
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &SignatureStatus::clear);
    hide();
}

void SignatureStatus::showVerdict(const velmora::SignatureVerdict &verdict, const QString &subject)
{
    using velmora::SignatureKind;
    m_kind = velmora::kindName(verdict.kind);
    // These two kinds also get bold text and a warning sign, so the alarm does not rest on colour
    // alone.
    const bool alarm = verdict.kind == SignatureKind::Bad || verdict.kind == SignatureKind::Revoked;
    const QString prefix = alarm ? QStringLiteral("\u26a0 ") : QString();
    // applyColours() reads this, so it must be set before that call.
    m_colourKind = verdict.kind;
    QFont font = m_label->font();
    font.setBold(alarm);
    m_label->setFont(font);
    applyColours();
    // The two-argument arg() fills both places in one pass, so a subject that itself contains "%2"
    // is shown as it is and does not swallow the verdict's text.
    m_label->setText(subject.isEmpty()
                         ? prefix + verdict.text
                         : prefix + tr("%1: %2").arg(velmora::isolated(velmora::displaySafe(subject)), verdict.text));
    fitLines();
    // Both values are set anew for each verdict, so a button left from the previous one cannot act
    // on an old key.
    m_uncertified = verdict.kind == SignatureKind::Unverified ? verdict.uncertifiedFingerprint : QString();
    m_certify->setVisible(!m_uncertified.isEmpty());
    m_missing = verdict.kind == SignatureKind::MissingKey ? verdict.missingKey : QString();
    m_lookUp->setVisible(!m_missing.isEmpty());
    setAccessibleDescription(m_label->text());
    show();
    // Said at once by a screen reader, as a message box would be.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void SignatureStatus::keyCertified(const QString &fingerprint)
{
    // The test for empty comes first because an empty fingerprint would otherwise match when no
    // key is waiting.
    if (m_uncertified.isEmpty() || m_uncertified != fingerprint)
        return;
    // Once this is empty, a second report of the same key stops at the test above and the line is
    // not added twice.
    m_uncertified.clear();
    m_certify->hide();
    m_label->setText(m_label->text() + QLatin1Char('\n') +
                     tr("The signer's key is certified now: verify again to see the new verdict."));
    fitLines();
    setAccessibleDescription(m_label->text());
}

void SignatureStatus::keyImported(const QStringList &fingerprints, bool verified)
{
    if (m_missing.isEmpty() || verified)
        return;
    bool signer = false;
    // Compared as an ending, so m_missing may be a whole fingerprint or just its last digits:
    // "89ABCDEF" matches one that ends in "89abcdef". An empty m_missing would match every key,
    // hence the return above.
    for (const QString &fpr : fingerprints)
        signer = signer || fpr.endsWith(m_missing, Qt::CaseInsensitive);
    if (!signer)
        return;
    m_missing.clear();
    m_lookUp->hide();
    m_label->setText(m_label->text() + QLatin1Char('\n') +
                     tr("The signer's key is in the keyring now: decrypt again to see the new verdict."));
    fitLines();
    setAccessibleDescription(m_label->text());
}

void SignatureStatus::fitLines()
{
    // At most three lines, so the bar never crowds out the editor and the key list; a longer
    // verdict (many signed blocks) is whole in the tool tip and the accessible description.
    m_label->setMaximumHeight(3 * m_label->fontMetrics().lineSpacing() + 2);
    m_label->setToolTip(m_label->text());
}

QColor SignatureStatus::tintOf(velmora::SignatureKind kind)
{
    using velmora::SignatureKind;
    // Without a default label, a compiler can warn of a kind that is not listed. Such a kind would
    // leave the switch and get the red of Bad and Revoked, not the green of Good.
    switch (kind) {
    case SignatureKind::Good:
        return QColor(0x27, 0xae, 0x60);
    case SignatureKind::Unverified:
    case SignatureKind::MissingKey:
    case SignatureKind::Expired:
    case SignatureKind::Error:
        return QColor(0xf6, 0xc0, 0x00);
    case SignatureKind::Revoked:
    case SignatureKind::Bad:
        break;
    }
    return QColor(0xda, 0x44, 0x53);
}

void SignatureStatus::colourHighlight(velmora::SignatureKind kind, const QPalette &palette, QColor &background,
                                      QColor &text)
{
    // Mixed into Base, the background of text views, where the bar itself uses Window.
    const velmora::ColourPair pair = velmora::tinted(tintOf(kind), palette, QPalette::Base, QPalette::Text, 0.3);
    background = pair.background;
    text = pair.text;
}

void SignatureStatus::applyColours()
{
    // The bar's own palette is set from the window's: a dark theme gets a dark bar, its text light.
    using velmora::SignatureKind;
    const bool alarm = m_colourKind == SignatureKind::Bad || m_colourKind == SignatureKind::Revoked;
    // Starts from the parent's palette because the bar's own already carries the last tint, and
    // mixing into that would add tint on tint with each call.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const velmora::ColourPair pair =
        velmora::tinted(tintOf(m_colourKind), inherited, QPalette::Window, QPalette::WindowText, alarm ? 0.45 : 0.25);
    QPalette own = inherited;
    own.setColor(QPalette::Window, pair.background);
    own.setColor(QPalette::WindowText, pair.text);
    own.setColor(QPalette::ButtonText, pair.text);
    // setPalette() sends this widget a palette change, which arrives in changeEvent(); the flag
    // keeps that from calling back here again and again.
    m_colouring = true;
    setPalette(own);
    m_colouring = false;
}

void SignatureStatus::changeEvent(QEvent *event)
{
    // With no verdict shown there is nothing to recolour: the next showVerdict() takes the palette
    // of that time.
    if (event->type() == QEvent::PaletteChange && !m_colouring && !m_kind.isEmpty())
        applyColours();
    QFrame::changeEvent(event);
}

void SignatureStatus::clear()
{
    // An empty m_kind keeps changeEvent() from recolouring the hidden bar. Emptying the two keys
    // as well makes a late keyCertified() or keyImported() return without adding its line.
    m_kind.clear();
    m_uncertified.clear();
    m_certify->hide();
    m_missing.clear();
    m_lookUp->hide();
    m_label->clear();
    m_label->setToolTip(QString());
    setAccessibleDescription(QString());
    hide();
}

QString SignatureStatus::text() const
{
    return m_label->text();
}
