/*
 * Finds keys by a query and imports the ones picked, with a dialog that stays open beside the
 * window. The dialog's signals lead to search and import; lookUp reaches the same search with a
 * query from elsewhere. Both start an operation through run and handle its outcome in a callback.
 * The user can close the dialog meanwhile, so the callbacks test m_dialog before using it. After
 * an import the key list is rebuilt, and the summary waits for that rebuild.
 */
#include "lookupkeycommand.h"

#include "cryptnet.h"
#include "importresultdialog.h"
#include "keylist.h"
#include "lookupkeydialog.h"

LookUpKeyCommand::LookUpKeyCommand(CommandHost &host, QObject *parent) : NetworkCommand(host, parent)
{
    setUpAction("lookUpKeyAct", tr("&Look Up Key..."), QString(),
                tr("Find a key by e-mail address in its web key directory or on the key server"));
}

void LookUpKeyCommand::execute(const KeyInfo &)
{
    openDialog();
}

void LookUpKeyCommand::lookUp(const QString &query)
{
    LookUpKeyDialog *dialog = openDialog();
    dialog->setQuery(query);
    search(query);
}

LookUpKeyDialog *LookUpKeyCommand::openDialog()
{
    // The dialog deletes itself on close and the QPointer then turns null, so a later call builds
    // and connects a new one; an open dialog is only brought to the front.
    if (!m_dialog) {
        // Not modal: the status bar's Cancel stays within reach while a server is asked.
        m_dialog = new LookUpKeyDialog(host().dialogParent());
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_dialog, &LookUpKeyDialog::searchRequested, this, &LookUpKeyCommand::search);
        connect(m_dialog, &LookUpKeyDialog::importRequested, this, &LookUpKeyCommand::import);
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    return m_dialog;
}

void LookUpKeyCommand::search(const QString &query)
{
    if (query.trimmed().isEmpty())
        return;
    // Both callbacks hold their own copy, so neither depends on how long the caller's string
    // lives.
    const QString wanted = query.trimmed();
    const bool started = run<velmora::LookUpResult>(
        tr("Looking up %1...").arg(velmora::displaySafe(wanted)),
        [wanted](const velmora::RunOptions &options) { return velmora::lookUpKeys(options, wanted); },
        [this, wanted](velmora::LookUpResult &result) {
            if (m_dialog)
                m_dialog->setBusy(false);
            if (result.cancelled()) {
                if (m_dialog)
                    m_dialog->showResults({}, tr("Cancelled."));
                return;
            }
            // The web key directory and the key server can fail independently, so an error from
            // one does not hide keys that the other found.
            QStringList problems;
            if (result.wkdError)
                problems.append(wkdProblem(result.domain, result.wkdError));
            if (result.keyServerError)
                problems.append(keyServerProblem(result.keyServerError));
            QString note;
            if (result.keys.isEmpty() && problems.isEmpty())
                note = tr("No key found for %1.").arg(velmora::displaySafe(wanted));
            else if (!result.keys.isEmpty())
                note = tr("Tick the keys to import. Nothing is imported before you press Import.");
            if (m_dialog)
                m_dialog->showResults(result.keys, note);
            // A box appears only when there are no keys to show. If the directory fails but the
            // key server finds one key, the list shows that key and the problem goes on the line
            // below the note.
            if (!problems.isEmpty() && result.keys.isEmpty())
                message(QMessageBox::Warning, problems.join(QLatin1Char('\n')));
            else if (!problems.isEmpty() && m_dialog)
                m_dialog->showNote(note + QLatin1Char('\n') + problems.join(QLatin1Char('\n')));
        });
    if (m_dialog) {
        // A refused start runs no callback to end the busy state, so the dialog must not enter it.
        m_dialog->setBusy(started);
        if (!started)
            m_dialog->showNote(tr("Another operation is running: try again once it has ended."));
    }
}

void LookUpKeyCommand::import(const QList<velmora::FoundKey> &keys)
{
    const bool started = run<velmora::ImportResult>(
        tr("Importing keys..."),
        [keys](const velmora::RunOptions &options) { return velmora::importFoundKeys(options, keys); },
        [this](velmora::ImportResult &result) {
            if (m_dialog)
                m_dialog->setBusy(false);
            // A cancelled import that already took some keys goes on to the refresh and the
            // summary.
            if (result.cancelled() && !result.partial)
                return;
            // Only an import that brought nothing ends here; an error alongside listed keys is
            // left to the summary.
            if (!result.ok() && !result.partial && result.keys.isEmpty()) {
                message(QMessageBox::Warning,
                        tr("The keys could not be imported: %1").arg(reason(result.error, result.detail)));
                return;
            }
            QStringList fingerprints;
            for (const velmora::ImportedKey &key : std::as_const(result.keys))
                fingerprints.append(key.fingerprint);
            KeyList *list = host().keyListPanel();
            // The summary names the keys as the rebuilt list has them.
            auto *connection = new QMetaObject::Connection;
            *connection = connect(list, &KeyList::refreshed, this, [this, result, connection, list] {
                // Ends the connection at the first rebuild, or each later refresh would show this
                // summary again. The handle is on the heap because the lambda is created before
                // connect returns the value to store in it.
                disconnect(*connection);
                delete connection;
                // Replaces an earlier summary; when there is none, findChild gives null and delete
                // does nothing.
                delete host().dialogParent()->findChild<ImportResultDialog *>(QStringLiteral("importResult"));
                auto *dialog = new ImportResultDialog(result, ImportResultDialog::Source::Text, list->keys(),
                                                      host().dialogParent());
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->show();
            });
            // Must come after the connect above, or a rebuild that finishes at once would go
            // unnoticed.
            list->refresh();
            if (m_dialog)
                m_dialog->showNote(tr("Imported."));
            emit imported(fingerprints);
        });
    if (m_dialog) {
        m_dialog->setBusy(started);
        if (!started)
            m_dialog->showNote(tr("Another operation is running: try again once it has ended."));
    }
}
