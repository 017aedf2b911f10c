#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
struct KeyInfo;

// "Also encrypt for me" with the own key it adds: so that the sender can read a sent message
// again. On by default; the choice is remembered in the settings file.
class SelfKeyChoice : public QWidget
{
    Q_OBJECT

public:
    explicit SelfKeyChoice(QWidget *parent = nullptr);
    ~SelfKeyChoice() override;

    // Where the choice is kept (an INI file); until set, it is not kept.
    void setSettingsFile(const QString &fileName);
    // The keyring's keys; the own ones that can encrypt are offered.
    void setKeys(const QList<KeyInfo> &keys);
    // The fingerprint to add to the recipients; empty when the tick is off or there is no such key.
    QString selfKeyFingerprint() const;

private:
    void store() const;

    QCheckBox *m_tick = nullptr;
    QComboBox *m_key = nullptr;
    QString m_settingsFile;
    bool m_wanted = true;
    QString m_storedKey;
};
