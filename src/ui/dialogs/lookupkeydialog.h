#pragma once

#include "cryptnet.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Finds keys by e-mail address (its domain's web key directory, then the key server), name, key
// id or fingerprint, and shows what was found before anything is imported: the user ticks the
// keys to import. The command runs the searches and the import; the dialog only asks and shows.
class LookUpKeyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LookUpKeyDialog(QWidget *parent = nullptr);

    QString query() const;
    void setQuery(const QString &query);
    // While a search or an import runs, nothing else can be started from here.
    void setBusy(bool busy);
    // The keys found (none: the list says so); note is shown under the list.
    void showResults(const QList<velmora::FoundKey> &keys, const QString &note);
    void showNote(const QString &note);
    QList<velmora::FoundKey> chosenKeys() const;

signals:
    void searchRequested(const QString &query);
    void importRequested(const QList<velmora::FoundKey> &keys);

private:
    void updateButtons();

    QLineEdit *m_query = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_import = nullptr;
    QTreeWidget *m_results = nullptr;
    QLabel *m_note = nullptr;
    QList<velmora::FoundKey> m_keys;
    bool m_busy = false;
};
