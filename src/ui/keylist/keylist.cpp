#include "keylist.h"

#include "cryptcontext.h"
#include "isolate.h"
#include "keysearch.h"
#include "keytexts.h"
#include "operationrunner.h"
#include "selfkeychoice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Whether the row's key has its secret key in the keyring, for the delete question.
constexpr int secretKeyRole = Qt::UserRole + 1;
// The count line names this many ticked keys, then says how many more there are.
constexpr int namedTicks = 3;

// Rows without the key icon get a blank of its size, so that every user id starts at the same
// place; the row itself keeps no icon, which is what tells a public key from a key pair. Rows of
// keys nobody certified get a question mark in that place instead.
class AlignedRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A key whose expiry calls for a warning gets a warning sign at the row's end; the row's own
    // icon stays what tells a public key from a key pair.
    // A key that cannot be encrypted to gets a stop sign there instead: greyed text alone is lost
    // on a palette whose disabled text looks like its normal text.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool unusable = index.data(KeyList::unusableRole).toBool();
        if (!unusable && !index.data(KeyList::expiryWarningRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int side = option.decorationSize.height() > 0 ? option.decorationSize.height() : 16;
        // The row's end is its left in a right-to-left layout.
        const bool mirrored = option.direction == Qt::RightToLeft;
        QStyleOptionViewItem rest(option);
        if (mirrored)
            rest.rect.setLeft(option.rect.left() + side + 4);
        else
            rest.rect.setRight(option.rect.right() - side - 4);
        QStyledItemDelegate::paint(painter, rest, index);
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const QIcon warning =
            style->standardIcon(unusable ? QStyle::SP_BrowserStop : QStyle::SP_MessageBoxWarning, nullptr, widget);
        const QRect mark(mirrored ? option.rect.left() + 2 : option.rect.right() - side - 2,
                         option.rect.top() + (option.rect.height() - side) / 2, side, side);
        warning.paint(painter, mark);
    }

    // Whatever reaches a row the search hides (a key press on a current row, say) ticks nothing.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (const auto *view = qobject_cast<const QListView *>(option.widget); view && view->isRowHidden(index.row()))
            return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Drawn isolated for direction, so that a right-to-left layout shows "Name <mail>" whole;
        // the row's text itself stays as it is.
        if (!option->text.isEmpty())
            option->text = velmora::isolated(option->text);
        // Greyed in the palette of the moment, not in the one the rows were made with.
        if (index.data(KeyList::unusableRole).toBool() && option->widget)
            option->palette.setBrush(QPalette::Text,
                                     option->widget->palette().brush(QPalette::Disabled, QPalette::Text));
        if (option->features & QStyleOptionViewItem::HasDecoration)
            return;
        if (blank.isNull() || blank.availableSizes().value(0) != option->decorationSize) {
            QPixmap pixmap(option->decorationSize);
            pixmap.fill(Qt::transparent);
            blank = QIcon(pixmap);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // Its own disc and its own text, set together: it reads on a light or a dark row.
            painter.setBrush(QColor(0xf0, 0xa0, 0x20));
            painter.drawEllipse(pixmap.rect().adjusted(1, 1, -1, -1));
            painter.setPen(Qt::black);
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(qMax(6, pixmap.height() - 4));
            painter.setFont(font);
            painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("?"));
            painter.end();
            unknown = QIcon(pixmap);
        }
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = index.data(KeyList::UncertifiedRole).toBool() ? unknown : blank;
    }

private:
    mutable QIcon blank;
    mutable QIcon unknown;
};

// A key's row. Its tool tip is made when it is first shown: a thousand of them made at once
// would hold up the list.
class KeyRow : public QListWidgetItem
{
public:
    KeyRow(const KeyInfo &key, const QDateTime &listed)
        : QListWidgetItem(keyRowText(key), nullptr, QListWidgetItem::UserType), key(key), listed(listed)
    {
    }

    QVariant data(int role) const override
    {
        if (role == Qt::AccessibleTextRole)
            return keySpokenText(key, listed);
        if (role != Qt::ToolTipRole)
            return QListWidgetItem::data(role);
        if (!tipMade) {
            tip = keyToolTip(key, listed);
            if (isUncertified(key))
                tip += QLatin1Char('\n') + uncertifiedReason();
            tipMade = true;
        }
        return tip;
    }

private:
    const KeyInfo key;
    // The moment the expiry marks were set, so that the tip says what the row shows.
    const QDateTime listed;
    mutable QString tip;
    mutable bool tipMade = false;
};

QList<int> checkedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            rows.append(row);
    }
    return rows;
}

// What the count line calls a key: its name, else its address, else its id; isolated for direction.
QString shortName(const KeyInfo &key)
{
    if (!key.name.isEmpty())
        return velmora::isolated(velmora::displaySafe(key.name));
    if (!key.email.isEmpty())
        return velmora::isolated(velmora::displaySafe(key.email));
    return key.keyId;
}

QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            rows.append(row);
    }
    return rows;
}

} // namespace

KeyList::KeyList(QWidget *parent) : QWidget(parent)
{
    listWidget = new QListWidget;
    listWidget->setObjectName(QStringLiteral("listWidget"));
    // A narrow dock shortens the user ids in the middle, where the name meets the address. Rows
    // of one size are as wide as the view, so that a long one is shortened too rather than cut
    // off with its warning sign; and a thousand of them are laid out without measuring each.
    listWidget->setTextElideMode(Qt::ElideMiddle);
    listWidget->setUniformItemSizes(true);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setItemDelegate(new AlignedRowDelegate(listWidget));
    listWidget->setAccessibleName(tr("Keys"));
    listWidget->setAccessibleDescription(
        tr("The keys of the keyring. Space ticks the highlighted key as a recipient; Enter shows its details."));
    deleteButton = new QPushButton(tr("Delete Selected Keys"));
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    connect(deleteButton, &QPushButton::clicked, this, &KeyList::deleteKeys);

    // Over the empty list rather than a row of it, so the row count stays that of the keyring.
    emptyLabel = new QLabel(
        tr("No keys yet. Import a key (Crypt > Import Key From File) or make your own key pair (Crypt > Generate Key "
           "Pair...)."));
    emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    emptyLabel->setWordWrap(true);
    emptyLabel->setAlignment(Qt::AlignCenter);
    auto *emptyLayout = new QVBoxLayout(listWidget->viewport());
    emptyLayout->addWidget(emptyLabel);
    connect(listWidget, &QListWidget::itemSelectionChanged, this, &KeyList::currentKeyChanged);
    connect(listWidget, &QListWidget::itemChanged, this, &KeyList::currentKeyChanged);
    connect(listWidget, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const int row = listWidget->row(item);
        if (row >= 0 && row < keyInfos.size())
            emit keyActivated(keyInfos.at(row).fingerprint);
    });

    keyFilter = new QLineEdit;
    keyFilter->setObjectName(QStringLiteral("keyFilter"));
    keyFilter->setPlaceholderText(tr("Search keys"));
    keyFilter->setAccessibleName(tr("Search keys"));
    keyFilter->setAccessibleDescription(
        tr("Shows only the keys whose name, e-mail address, key id or fingerprint hold every word typed"));
    keyFilter->installEventFilter(this);
    connect(keyFilter, &QLineEdit::textChanged, this, &KeyList::applyFilter);
    listWidget->installEventFilter(this);
    // From anywhere in the window the panel is in: the editor has no search of its own.
    auto *find = new QShortcut(QKeySequence::Find, this, this, &KeyList::startSearch);
    find->setContext(Qt::WindowShortcut);

    keyCount = new QLabel;
    keyCount->setObjectName(QStringLiteral("keyCount"));
    // User ids come from outside: "<b>" is to be read, not rendered.
    keyCount->setTextFormat(Qt::PlainText);
    keyCount->setWordWrap(true);
    tickedOnly = new QCheckBox(tr("Show ticked only"));
    tickedOnly->setObjectName(QStringLiteral("tickedOnly"));
    connect(tickedOnly, &QCheckBox::toggled, this, &KeyList::applyFilter);
    connect(listWidget, &QListWidget::itemChanged, this, [this] {
        if (tickedOnly->isChecked())
            applyFilter();
        else
            updateCount();
    });

    selfChoice = new SelfKeyChoice;
    selfChoice->setObjectName(QStringLiteral("selfKeyChoice"));

    auto *layout = new QVBoxLayout;
    layout->addWidget(keyFilter);
    layout->addWidget(listWidget);
    layout->addWidget(keyCount);
    layout->addWidget(tickedOnly);
    layout->addWidget(deleteButton);
    layout->addWidget(selfChoice);
    setLayout(layout);

    createActions();
    updateCount();
}

KeyList::~KeyList() = default;

void KeyList::createActions()
{
    deleteKeyAct = new QAction(tr("Delete Key"), this);
    deleteKeyAct->setObjectName(QStringLiteral("deleteKeyAct"));
    deleteKeyAct->setStatusTip(tr("Delete the selected keys"));
    connect(deleteKeyAct, &QAction::triggered, this, &KeyList::deleteKey);
}

void KeyList::setIconPath(const QString &path)
{
    iconPath = path;
}

// What the first listing brought, until the panel that shows it is there.
class KeyList::FirstListing
{
public:
    // The keyring's files as the listing started.
    QString stamp;
    QPointer<KeyList> panel;
    bool done = false;
    velmora::KeyListResult result;
};

void KeyList::setCryptContext(CryptContext *context)
{
    cryptContext = context;
    watchKeyring();
    refresh();
}

std::shared_ptr<KeyList::FirstListing> KeyList::startFirstListing(OperationRunner *runner, CryptContext *context)
{
    if (!runner || !context || runner->isBusy())
        return nullptr;
    auto listing = std::make_shared<FirstListing>();
    listing->stamp = keyringStamp(context);
    runner->start<velmora::KeyListResult>(
        tr("Listing keys"), context->runOptions(),
        [](const velmora::RunOptions &options) { return velmora::listKeys(options); },
        [listing](velmora::KeyListResult &result) {
            if (listing->panel) {
                listing->panel->showListing(result);
                return;
            }
            listing->result = std::move(result);
            listing->done = true;
        });
    return listing;
}

void KeyList::setCryptContext(CryptContext *context, const std::shared_ptr<FirstListing> &listing)
{
    if (!listing) {
        setCryptContext(context);
        return;
    }
    cryptContext = context;
    watchKeyring();
    listedStamp = listing->stamp;
    // The files were not watched yet when the listing started: a change since then is listed
    // once the keyring has settled.
    if (keyringTimer && keyringStamp() != listedStamp)
        keyringTimer->start();
    if (listing->done)
        showListing(listing->result);
    else
        listing->panel = this;
}

void KeyList::setOperationRunner(OperationRunner *operationRunner)
{
    if (runner)
        disconnect(runner, nullptr, this, nullptr);
    runner = operationRunner;
    if (!runner)
        return;
    connect(runner, &OperationRunner::started, this, [this] { setLocked(true); });
    connect(runner, &OperationRunner::finished, this, [this] { setLocked(false); });
    setLocked(runner->isBusy());
}

void KeyList::setLocked(bool lock)
{
    // Rows are about to be rebuilt or their keys are in use: no deletion meanwhile.
    locked = lock;
    // A command behind the button locks it itself.
    if (!deleteSelectedAct)
        deleteButton->setEnabled(!lock);
    deleteKeyAct->setEnabled(!lock);
}

void KeyList::refresh()
{
    noteListing();
    if (!cryptContext) {
        fill({});
        emit refreshed();
        return;
    }
    if (!runner) {
        fill(cryptContext->listKeys());
        emit refreshed();
        return;
    }
    runner->start<velmora::KeyListResult>(
        tr("Listing keys"), cryptContext->runOptions(),
        [](const velmora::RunOptions &options) { return velmora::listKeys(options); },
        [this](velmora::KeyListResult &result) { showListing(result); });
}

void KeyList::showListing(const velmora::KeyListResult &result)
{
    // A cancelled listing leaves the rows as they were.
    if (!result.cancelled()) {
        cryptContext->reportError(result.error);
        fill(KeyInfo::fromRecords(result.keys));
    }
    emit refreshed();
}

void KeyList::fill(const QList<KeyInfo> &keys)
{
    listWidget->clear();
    keyIds.clear();
    keyInfos.clear();
    searchTexts.clear();
    const QBrush greyed = palette().brush(QPalette::Disabled, QPalette::Text);
    // One icon shared by every row, and no repaint per inserted row: a keyring
    // of a thousand keys must still fill at once.
    QIcon keyIcon;
    bool keyIconLoaded = false;
    listWidget->setUpdatesEnabled(false);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const KeyInfo &info : keys) {
        auto *item = new KeyRow(info, now);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setData(secretKeyRole, info.hasSecretKey);
        if (info.hasSecretKey) {
            if (!keyIconLoaded) {
                keyIcon = QIcon(iconPath + QLatin1String("key_pair.png"));
                keyIconLoaded = true;
            }
            item->setIcon(keyIcon);
        }
        if (isUncertified(info))
            item->setData(UncertifiedRole, true);
        if (expiryWarning(info, now) != ExpiryWarning::None)
            item->setData(expiryWarningRole, true);
        if (!unusableKeyReason(info).isEmpty()) {
            item->setForeground(greyed);
            item->setData(unusableRole, true);
        }
        listWidget->insertItem(listWidget->count(), item);
        keyIds.append(info.keyId);
    }
    keyInfos = keys;
    selfChoice->setKeys(keys);
    emptyLabel->setVisible(keys.isEmpty());
    applyFilter();
    listWidget->setUpdatesEnabled(true);
    emit currentKeyChanged();
}

void KeyList::applyFilter()
{
    const QStringList words = searchWords(keyFilter->text());
    // Made at the first search rather than with the rows, which are to be seen first.
    if (!words.isEmpty() && searchTexts.size() != keyInfos.size()) {
        searchTexts.clear();
        searchTexts.reserve(keyInfos.size());
        for (const KeyInfo &info : std::as_const(keyInfos))
            searchTexts.append(keySearchText(info));
    }
    const bool onlyTicked = tickedOnly->isChecked();
    bool highlightHidden = false;
    shownRows = 0;
    for (int row = 0; row < listWidget->count(); ++row) {
        QListWidgetItem *item = listWidget->item(row);
        const bool shown = (!onlyTicked || item->checkState() == Qt::Checked) &&
                           (words.isEmpty() || matchesAllWords(searchTexts.at(row), words));
        if (item->isHidden() == shown) {
            item->setHidden(!shown);
            // A hidden row stays ticked, but a command must not work on a key the user cannot see.
            if (!shown && item->isSelected()) {
                item->setSelected(false);
                highlightHidden = true;
            }
        }
        shownRows += shown;
    }
    // The current row takes the keyboard's Space even when it is not highlighted: a hidden one
    // would be ticked unseen.
    const QListWidgetItem *current = listWidget->currentItem();
    if (highlightHidden || (current && current->isHidden()))
        listWidget->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    updateCount();
}

void KeyList::updateCount()
{
    const int total = listWidget->count();
    QString keys;
    if (shownRows < total)
        keys = tr("%1 of %n keys shown", nullptr, total).arg(shownRows);
    else
        keys = tr("%n keys", nullptr, total);
    const QList<int> ticked = checkedRows(listWidget);
    if (ticked.isEmpty()) {
        keyCount->setText(tr("%1, none ticked").arg(keys));
        return;
    }
    QStringList names;
    for (int i = 0; i < ticked.size() && i < namedTicks; ++i)
        names.append(shortName(keyInfos.at(ticked.at(i))));
    QString who = names.join(QLatin1String(", "));
    if (ticked.size() > namedTicks)
        who = tr("%1 and %n more", nullptr, int(ticked.size()) - namedTicks).arg(who);
    int hidden = 0;
    for (int row : ticked)
        hidden += listWidget->item(row)->isHidden() ? 1 : 0;
    if (hidden == 0) {
        keyCount->setText(tr("%1, %n ticked: %2", nullptr, int(ticked.size())).arg(keys, who));
        return;
    }
    // A hidden key is still a recipient: the line says so rather than leave it to be found.
    const QString tickedText =
        tr("%1, %n of them hidden by the search", nullptr, hidden).arg(tr("%n ticked", nullptr, int(ticked.size())));
    keyCount->setText(tr("%1, %2: %3").arg(keys, tickedText, who));
}

void KeyList::startSearch()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *dock = qobject_cast<QDockWidget *>(w)) {
            dock->show();
            dock->raise();
            break;
        }
    }
    keyFilter->setFocus(Qt::ShortcutFocusReason);
    keyFilter->selectAll();
}

QList<QWidget *> KeyList::focusPanes() const
{
    return {keyFilter, listWidget};
}

QSize KeyList::sizeHint() const
{
    // A name and an address of common length; the rest is the tick box, the icon, the frame and
    // the scroll bar.
    const QString typical = QStringLiteral("Margarethe Schneider <m.schneider@example.net>");
    const QStyle *s = style();
    const int iconWidth =
        listWidget->iconSize().isValid() ? listWidget->iconSize().width() : s->pixelMetric(QStyle::PM_SmallIconSize);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int width = listWidget->fontMetrics().horizontalAdvance(typical) + iconWidth +
                      s->pixelMetric(QStyle::PM_IndicatorWidth) + s->pixelMetric(QStyle::PM_ScrollBarExtent) +
                      4 * s->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                      6 * s->pixelMetric(QStyle::PM_FocusFrameHMargin) + margins.left() + margins.right() + 16;
    return QSize(qMax(width, QWidget::sizeHint().width()), QWidget::sizeHint().height());
}

bool KeyList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (watched == keyFilter && plain) {
        if (key->key() == Qt::Key_Escape && !keyFilter->text().isEmpty()) {
            keyFilter->clear();
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // On to the rows found, the first one highlighted unless a shown one already is.
            const QList<int> selected = selectedRows(listWidget);
            if (selected.isEmpty()) {
                for (int row = 0; row < listWidget->count(); ++row) {
                    if (!listWidget->item(row)->isHidden()) {
                        listWidget->setCurrentRow(row);
                        break;
                    }
                }
            }
            listWidget->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (watched == listWidget && plain) {
        if (key->key() == Qt::Key_Delete) {
            deleteKey();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QList<int> selected = selectedRows(listWidget);
            if (selected.size() == 1)
                emit keyActivated(keyInfos.at(selected.first()).fingerprint);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KeyList::refreshKeepingTicks()
{
    noteListing();
    const auto keep = [this](const QList<KeyInfo> &keys) {
        QStringList ticked;
        for (int row : checkedRows(listWidget))
            ticked.append(keyInfos.at(row).fingerprint);
        const QList<int> selected = selectedRows(listWidget);
        const QString highlighted = selected.isEmpty() ? QString() : keyInfos.at(selected.first()).fingerprint;
        const int scrolledTo = listWidget->verticalScrollBar()->value();
        fill(keys);
        restoreMarks(ticked, highlighted, scrolledTo);
    };
    if (!cryptContext)
        return;
    if (!runner) {
        keep(cryptContext->listKeys());
        return;
    }
    runner->start<velmora::KeyListResult>(
        tr("Listing keys"), cryptContext->runOptions(),
        [](const velmora::RunOptions &options) { return velmora::listKeys(options); },
        [keep, this](velmora::KeyListResult &result) {
            // Not a word for a listing the user did not ask for: the rows stay as they were.
            if (result.ok())
                keep(KeyInfo::fromRecords(result.keys));
        });
}

void KeyList::restoreMarks(const QStringList &tickedKeys, const QString &highlighted, int scrolledTo)
{
    const QSet<QString> ticked(tickedKeys.cbegin(), tickedKeys.cend());
    {
        const QSignalBlocker blocker(listWidget);
        for (int row = 0; row < keyInfos.size(); ++row) {
            const QString &fingerprint = keyInfos.at(row).fingerprint;
            if (ticked.contains(fingerprint))
                listWidget->item(row)->setCheckState(Qt::Checked);
            if (!highlighted.isEmpty() && fingerprint == highlighted)
                listWidget->setCurrentRow(row);
        }
    }
    applyFilter();
    listWidget->verticalScrollBar()->setValue(scrolledTo);
    emit currentKeyChanged();
}

QStringList KeyList::checkedKeyIds() const
{
    QStringList ids;
    for (int row : checkedRows(listWidget))
        ids.append(keyIds.at(row));
    return ids;
}

QList<KeyInfo> KeyList::checkedKeys() const
{
    QList<KeyInfo> keys;
    for (int row : checkedRows(listWidget))
        keys.append(keyInfos.at(row));
    return keys;
}

QList<KeyInfo> KeyList::hiddenCheckedKeys() const
{
    QList<KeyInfo> keys;
    for (int row : checkedRows(listWidget)) {
        if (listWidget->item(row)->isHidden())
            keys.append(keyInfos.at(row));
    }
    return keys;
}

QStringList KeyList::selectedKeyIds() const
{
    QStringList ids;
    for (int row : selectedRows(listWidget))
        ids.append(keyIds.at(row));
    return ids;
}

bool KeyList::currentKey(KeyInfo &key) const
{
    QList<int> rows = selectedRows(listWidget);
    if (rows.isEmpty())
        rows = checkedRows(listWidget);
    // A command does not work on a key the search keeps out of sight.
    if (rows.size() != 1 || listWidget->item(rows.first())->isHidden())
        return false;
    key = keyInfos.at(rows.first());
    return true;
}

void KeyList::setKeyActions(const QList<QAction *> &actions)
{
    keyActions = actions;
}

void KeyList::setDeleteSelectedAction(QAction *action)
{
    deleteSelectedAct = action;
    disconnect(deleteButton, &QPushButton::clicked, this, &KeyList::deleteKeys);
    connect(deleteButton, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, deleteButton, &QPushButton::setEnabled);
    deleteButton->setEnabled(action->isEnabled());
}

QString KeyList::unusableCheckedKey() const
{
    for (int row : checkedRows(listWidget)) {
        const QString reason = unusableKeyReason(keyInfos.at(row));
        if (!reason.isEmpty())
            return keySentenceName(keyInfos.at(row)) + QLatin1String(": ") + reason;
    }
    return QString();
}

void KeyList::deleteKeys()
{
    deleteRows(checkedRows(listWidget));
}

void KeyList::deleteKey()
{
    deleteRows(selectedRows(listWidget));
}

void KeyList::deleteRows(const QList<int> &rows)
{
    if (!cryptContext || locked)
        return;
    // On "No" nothing changes, ticks and highlight included, so the user can amend the choice.
    if (!rows.isEmpty() && !confirmDeletion(rows))
        return;
    QStringList ids;
    for (int row : rows)
        ids.append(keyIds.at(row));
    if (!runner) {
        cryptContext->deleteKeys(ids);
        refresh();
        return;
    }
    runner->start<velmora::OperationResult>(
        tr("Deleting keys"), cryptContext->runOptions(),
        [ids](const velmora::RunOptions &options) { return velmora::deleteKeys(options, ids); },
        [this, ids](velmora::OperationResult &result) {
            cryptContext->reportError(result.error);
            // Keys deleted before a cancellation are gone all the same: what is gone is counted.
            connect(
                this, &KeyList::refreshed, this,
                [this, ids] {
                    int gone = 0;
                    for (const QString &id : ids)
                        gone += keyIds.contains(id) ? 0 : 1;
                    emit keysDeleted(gone);
                },
                Qt::SingleShotConnection);
            refresh();
        });
}

bool KeyList::confirmDeletion(const QList<int> &rows)
{
    // The engine is told not to ask, so this box is the only guard before a secret
    // key, and every message encrypted to it, is lost for good.
    QStringList names;
    bool withSecretKey = false;
    for (int row : rows) {
        const QListWidgetItem *item = listWidget->item(row);
        names.append(item->text());
        withSecretKey = withSecretKey || item->data(secretKeyRole).toBool();
    }
    QString text = tr("Delete these keys from the keyring?");
    if (withSecretKey)
        text += QLatin1String("\n\n") + tr("A secret key is among them. Once it is deleted, messages encrypted to it "
                                           "can no longer be decrypted.");

    QMessageBox box(withSecretKey ? QMessageBox::Warning : QMessageBox::Question, tr("Delete Keys"), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    // User ids come from outside: "<b>" is to be read, not rendered.
    box.setTextFormat(Qt::PlainText);
    // The keys go into the box's scrolling details, shown at once: listed in the text, a
    // thousand keys made a box far taller than the screen, its buttons out of reach.
    box.setDetailedText(names.join(QLatin1Char('\n')));
    for (QAbstractButton *button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    }
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void KeyList::contextMenuEvent(QContextMenuEvent *event)
{
    // While an operation runs the entries that must wait are shown disabled.
    QMenu menu(this);
    // Where a command cannot work on the key, its tool tip says why.
    menu.setToolTipsVisible(true);
    menu.addAction(deleteKeyAct);
    if (!keyActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(keyActions);
    }
    menu.exec(event->globalPos());
}
