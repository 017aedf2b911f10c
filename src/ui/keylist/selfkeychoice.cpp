/*
 * Offers the user's own usable keys behind a tick and gives out the chosen fingerprint. The wish
 * (m_wanted, m_storedKey) is held apart from what the widgets show, so a keyring without an own
 * key clears the tick but not the wish. The two signal handlers carry changes into the wish and
 * the INI file; setSettingsFile() and setKeys() block those signals, so showing a state stores
 * nothing.
 */
#include "selfkeychoice.h"

#include "cryptcontext.h"
#include "keytexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSettings>
#include <QSignalBlocker>

namespace {

const QString enabledKey = QStringLiteral("encryptToSelf/enabled");
const QString fingerprintKey = QStringLiteral("encryptToSelf/key");

} // namespace

SelfKeyChoice::SelfKeyChoice(QWidget *parent) : QWidget(parent)
{
    m_tick = new QCheckBox(tr("Also encrypt for &me"), this);
    m_tick->setObjectName(QStringLiteral("encryptToSelf"));
    m_tick->setToolTip(tr("Encrypt and Encrypt and Sign add your own key, so that you can read the message again"));
    m_key = new QComboBox(this);
    m_key->setObjectName(QStringLiteral("selfKey"));
    m_key->setAccessibleName(tr("Your key to encrypt for"));
    m_key->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_key->setMinimumContentsLength(8);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tick);
    layout->addWidget(m_key, 1);
    connect(m_tick, &QCheckBox::toggled, this, [this](bool on) {
        m_wanted = on;
        m_key->setEnabled(on && m_key->count() > 1);
        store();
    });
    connect(m_key, &QComboBox::currentIndexChanged, this, [this] {
        m_storedKey = m_key->currentData().toString();
        store();
    });
    // Starts empty: tick off and disabled, box hidden, while m_wanted stays true for the first
    // keyring.
    setKeys({});
}

SelfKeyChoice::~SelfKeyChoice() = default;

void SelfKeyChoice::setSettingsFile(const QString &fileName)
{
    m_settingsFile = fileName;
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    m_wanted = settings.value(enabledKey, true).toBool();
    // Only remembered here: the combo box selects this key at the next setKeys().
    m_storedKey = settings.value(fingerprintKey).toString();
    const QSignalBlocker blocker(m_tick);
    m_tick->setChecked(m_wanted && m_key->count() > 0);
}

void SelfKeyChoice::setKeys(const QList<KeyInfo> &keys)
{
    const QSignalBlocker tickBlocker(m_tick);
    const QSignalBlocker keyBlocker(m_key);
    m_key->clear();
    for (const KeyInfo &key : keys) {
        if (key.hasSecretKey && unusableKeyReason(key).isEmpty()) {
            m_key->addItem(keySentenceName(key), key.fingerprint);
            m_key->setItemData(m_key->count() - 1, groupedFingerprint(key.fingerprint), Qt::ToolTipRole);
        }
    }
    // findData() gives -1 for a stored key that is not offered. The first key is then shown, but
    // m_storedKey keeps the old one, which is selected again once a later key list has it.
    const int stored = m_key->findData(m_storedKey);
    m_key->setCurrentIndex(stored >= 0 ? stored : 0);
    const bool any = m_key->count() > 0;
    m_tick->setEnabled(any);
    m_tick->setChecked(any && m_wanted);
    m_key->setVisible(any);
    m_key->setEnabled(m_tick->isChecked() && m_key->count() > 1);
}

QString SelfKeyChoice::selfKeyFingerprint() const
{
    return m_tick->isChecked() ? m_key->currentData().toString() : QString();
}

void SelfKeyChoice::store() const
{
    if (m_settingsFile.isEmpty())
        return;
    QSettings settings(m_settingsFile, QSettings::IniFormat);
    settings.setValue(enabledKey, m_wanted);
    settings.setValue(fingerprintKey, m_storedKey);
}
