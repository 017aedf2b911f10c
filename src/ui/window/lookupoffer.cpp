/*
 * Keeps a button under the key list's search field in step with what is typed there. A change of
 * the text, a refresh of the list or a change of the command's action leads to the same update,
 * which decides from the field and the visible rows whether to offer a lookup. If the field, the
 * list or a box layout is not found, no button is made and nothing is connected.
 */
#include "lookupoffer.h"

#include "commands/lookupkeycommand.h"
#include "cryptnet.h"
#include "keylist.h"

#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

LookUpOffer::LookUpOffer(KeyList *keyList, LookUpKeyCommand *command) : QObject(keyList)
{
    m_filter = keyList->findChild<QLineEdit *>(QStringLiteral("keyFilter"));
    m_list = keyList->findChild<QListWidget *>(QStringLiteral("listWidget"));
    auto *layout = qobject_cast<QBoxLayout *>(keyList->layout());
    if (!m_filter || !m_list || !layout)
        return;
    m_button = new QPushButton(keyList);
    m_button->setObjectName(QStringLiteral("lookUpOfferButton"));
    m_button->hide();
    // Right under the search field.
    layout->insertWidget(layout->indexOf(m_filter) + 1, m_button);
    // The command is the connection's context, so the lambda is no longer called once the command
    // is gone.
    connect(m_button, &QPushButton::clicked, command, [this, command] {
        if (!m_address.isEmpty())
            command->lookUp(m_address);
    });
    // After the list has applied the filter to its rows.
    connect(m_filter, &QLineEdit::textChanged, this, [this] { QTimer::singleShot(0, this, &LookUpOffer::update); });
    connect(keyList, &KeyList::refreshed, this, &LookUpOffer::update);
    // The command waits for other operations, and so does the offer.
    connect(command->action(), &QAction::changed, this, &LookUpOffer::update);
    m_action = command->action();
}

void LookUpOffer::update()
{
    if (!m_button || !m_filter || !m_list)
        return;
    const QString typed = m_filter->text().trimmed();
    bool shown = false;
    for (int row = 0; row < m_list->count() && !shown; ++row)
        shown = !m_list->item(row)->isHidden();
    // An empty m_address means no offer.
    m_address = velmora::isMailAddress(typed) && !shown ? typed : QString();
    m_button->setText(tr("Look up %1 online...").arg(velmora::displaySafe(m_address)));
    m_button->setVisible(!m_address.isEmpty());
    m_button->setEnabled(m_action && m_action->isEnabled());
}
