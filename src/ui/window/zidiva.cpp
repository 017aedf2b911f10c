#include "zidiva.h"

#include "applayout.h"
#include "commands/decryptcommand.h"
#include "commands/encryptcommand.h"
#include "cryptcontext.h"
#include "documentswap.h"
#include "elidingstatusbar.h"
#include "keylist.h"
#include "operationrunner.h"
#include "palettecolours.h"
#include "selfkeychoice.h"
#include "textedit.h"
#include "windowshortcuts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>

ZidIva::ZidIva() : ZidIva(QCoreApplication::applicationDirPath()) {}

ZidIva::ZidIva(const QString &appDir)
{
    cryptContext = new CryptContext(appDir);
    cryptContext->setDialogParent(this);
    // The keyring is listed from here on, in the background, while the window is built: the
    // listing is what the user waits for longest, and an engine that hangs must not keep the
    // window away.
    runner = new OperationRunner(this);
    runner->setObjectName(QStringLiteral("operationRunner"));
    const std::shared_ptr<KeyList::FirstListing> firstListing = KeyList::startFirstListing(runner, cryptContext);
    const velmora::AppLayout layout = velmora::AppLayout::forAppDir(appDir);
    iconPath = layout.dataDir + QStringLiteral("/icons/");
    // The file dialog keeps its history in the user's settings: beside the keyring, so that
    // a portable folder writes nothing outside itself.
    const QString &settingsDir = layout.settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);
    settingsFile = settingsDir + QStringLiteral("/velmora.ini");

    auto *textEdit = new TextEdit;
    edit = textEdit;
    edit->setObjectName(QStringLiteral("edit"));
    edit->setAccessibleName(tr("Text"));
    edit->setAccessibleDescription(tr("The text to encrypt, decrypt, sign or verify. Tab inserts a tab; Ctrl+Tab "
                                      "moves on, F6 goes to the key search and the key list."));
    setCentralWidget(edit);
    documentSwap = new DocumentSwap(edit, this);
    edit->viewport()->installEventFilter(this);
    setAcceptDrops(true);

    keyList = new KeyList;
    keyList->setObjectName(QStringLiteral("keyList"));
    keyList->setIconPath(iconPath);
    keyList->selfKeyChoice()->setSettingsFile(settingsFile);
    keyList->setOperationRunner(runner);
    keyList->setCryptContext(cryptContext, firstListing);

    setStatusBar(new ElidingStatusBar(this));
    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    createOperationStatus();
    createDockWindows();
    new WindowShortcuts(this);
    // The title's mark follows the document, whatever changed it and whichever document it is.
    connect(edit, &QPlainTextEdit::modificationChanged, this, &QWidget::setWindowModified);
    connect(textEdit, &TextEdit::largeInsertRequested, this, &ZidIva::insertLargeText);
    connect(documentSwap, &DocumentSwap::swapped, this, [this] { setWindowModified(edit->document()->isModified()); });

    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));

    setCurrentFile(QString());
}

ZidIva::~ZidIva()
{
    // A running operation may still ask the context for a passphrase; and a cancelled one's
    // handler may start the next (an import refreshes the list).
    while (runner->isBusy()) {
        runner->cancel();
        runner->waitUntilIdle();
    }
    // The panel only borrows the context and does not use it while it is destroyed.
    delete cryptContext;
}

namespace {

QAction *makeAction(QObject *parent, const char *objectName, const QString &text, const QString &iconFile,
                    const QString &shortcut, const QString &tip, QActionGroup *group = nullptr)
{
    auto *action = new QAction(text, parent);
    // In the group, it waits while an operation runs.
    if (group)
        group->addAction(action);
    action->setObjectName(QLatin1String(objectName));
    // QIcon takes a missing file as a blank picture; no icon at all lets the buttons show the text alone.
    if (!iconFile.isEmpty() && QImageReader(iconFile).canRead())
        action->setIcon(QIcon(iconFile));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    action->setStatusTip(tip);
    return action;
}

} // namespace

void ZidIva::createActions()
{
    const auto icon = [this](const char *file) { return iconPath + QLatin1String(file); };
    // No second operation, and no editing or saving of the text that is about to be replaced.
    idleActions = new QActionGroup(this);
    idleActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);

    openAct = makeAction(this, "openAct", tr("&Open..."), icon("fileopen.png"), tr("Ctrl+O"),
                         tr("Open an existing file"), idleActions);
    connect(openAct, &QAction::triggered, this, &ZidIva::open);

    saveAct = makeAction(this, "saveAct", tr("&Save"), icon("filesave.png"), tr("Ctrl+S"), tr("Save the current File"),
                         idleActions);
    connect(saveAct, &QAction::triggered, this, &ZidIva::save);

    saveAsAct = makeAction(this, "saveAsAct", tr("Save &As"), icon("filesaveas.png"), QString(),
                           tr("Save the current File as..."), idleActions);
    connect(saveAsAct, &QAction::triggered, this, &ZidIva::saveAs);

    printAct = makeAction(this, "printAct", tr("&Print"), icon("fileprint.png"), tr("Ctrl+P"), tr("Print Document"),
                          idleActions);
    connect(printAct, &QAction::triggered, this, &ZidIva::print);

    quitAct = makeAction(this, "quitAct", tr("&Quit"), icon("exit.png"), tr("Ctrl+Q"), tr("Quit Program"));
    connect(quitAct, &QAction::triggered, this, &QWidget::close);

    pasteAct = makeAction(this, "pasteAct", tr("&Paste"), icon("button_paste.png"), tr("Ctrl+V"),
                          tr("Paste Text From Clipboard"), idleActions);
    connect(pasteAct, &QAction::triggered, edit, &QPlainTextEdit::paste);

    cutAct = makeAction(this, "cutAct", tr("Cu&t"), icon("button_cut.png"), tr("Ctrl+X"),
                        tr("Cut the current selection's contents to the clipboard"), idleActions);
    connect(cutAct, &QAction::triggered, edit, &QPlainTextEdit::cut);

    copyAct = makeAction(this, "copyAct", tr("&Copy"), icon("button_copy.png"), tr("Ctrl+C"),
                         tr("Copy the current selection's contents to the clipboard"));
    connect(copyAct, &QAction::triggered, edit, &QPlainTextEdit::copy);

    selectAllAct = makeAction(this, "selectAllAct", tr("Select &All"), icon("edit.png"), tr("Ctrl+A"),
                              tr("Select the whole text"));
    connect(selectAllAct, &QAction::triggered, edit, &QPlainTextEdit::selectAll);

    undoAct = makeAction(this, "undoAct", tr("&Undo"), QString(), QString(), tr("Undo the last change"), idleActions);
    undoAct->setShortcut(QKeySequence::Undo);
    connect(undoAct, &QAction::triggered, documentSwap, &DocumentSwap::undo);

    redoAct =
        makeAction(this, "redoAct", tr("&Redo"), QString(), QString(), tr("Redo the last undone change"), idleActions);
    redoAct->setShortcut(QKeySequence::Redo);
    connect(redoAct, &QAction::triggered, documentSwap, &DocumentSwap::redo);

    createSignatureStatus();
    createCommands();
}

void ZidIva::createMenus()
{
    menu = menuBar()->addMenu(tr("&File"));
    menu->addAction(openAct);
    menu->addAction(saveAct);
    menu->addAction(saveAsAct);
    menu->addAction(printAct);
    menu->addSeparator();
    menu->addAction(quitAct);

    menu = menuBar()->addMenu(tr("&Edit"));
    menu->addAction(copyAct);
    menu->addAction(cutAct);
    menu->addAction(pasteAct);
    menu->addAction(selectAllAct);
    menu->addSeparator();
    menu->addAction(undoAct);
    menu->addAction(redoAct);

    menu = menuBar()->addMenu(tr("&Crypt"));
    // The reason a command cannot work on the key now, on its disabled entry.
    menu->setToolTipsVisible(true);
    addCommandGroup(menu, Command::Group::Message);
    addCommandGroup(menu, Command::Group::Import);
    addCommandGroup(menu, Command::Group::Sign);
    addCommandGroup(menu, Command::Group::Clipboard);
    addCommandGroup(menu, Command::Group::Keys);
    addCommandGroup(menu, Command::Group::KeyCare);
    addCommandGroup(menu, Command::Group::Files);
    addCommandGroup(menu, Command::Group::View);
    // The dock's own entry follows once the dock is made.
    cryptMenu = menu;

    menu = menuBar()->addMenu(tr("&Help"));
    addCommandGroup(menu, Command::Group::Help);
}

void ZidIva::createToolBars()
{
    fileToolBar = addToolBar(tr("File"));
    fileToolBar->setObjectName(QStringLiteral("fileToolBar"));
    fileToolBar->addAction(command<EncryptCommand>()->action());
    fileToolBar->addAction(command<DecryptCommand>()->action());

    editToolBar = addToolBar(tr("Edit"));
    editToolBar->setObjectName(QStringLiteral("editToolBar"));
    editToolBar->addAction(copyAct);
    editToolBar->addAction(pasteAct);
    editToolBar->addAction(selectAllAct);
}

void ZidIva::createStatusBar()
{
    statusBar()->showMessage(tr("Ready"));
    // "Ready" goes with the first message; why the engine cannot work has to stay in sight.
    const QString problem = cryptContext->problem();
    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("problemLabel"));
    problemLabel->setTextFormat(Qt::PlainText);
    problemLabel->setText(problem);
    problemLabel->setToolTip(problem);
    // A red that reads on this palette's status bar, light or dark.
    QPalette problemPalette = problemLabel->palette();
    problemPalette.setColor(QPalette::WindowText, velmora::readableTint(QColor(0xc0, 0x10, 0x10), palette()));
    problemLabel->setPalette(problemPalette);
    problemLabel->setVisible(!problem.isEmpty());
    statusBar()->addPermanentWidget(problemLabel);
}

void ZidIva::createDockWindows()
{
    auto *dock = new QDockWidget(tr("Encrypt for:"), this);
    dock->setObjectName(QStringLiteral("keyDock"));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setWidget(keyList);

    // A closed dock comes back from the menu, not only from the tool bars' hidden menu.
    keyListAct = dock->toggleViewAction();
    keyListAct->setObjectName(QStringLiteral("keyListAct"));
    keyListAct->setText(tr("&Key List"));
    keyListAct->setStatusTip(tr("Show or hide the list of keys"));
    cryptMenu->addAction(keyListAct);
    addCommandGroup(cryptMenu, Command::Group::Network);

    // F6 and Shift+F6 go round the window's panes: the editor, the key search, the key list.
    const auto movePane = [this, dock](bool forward) {
        QList<QWidget *> panes{edit};
        panes += keyList->focusPanes();
        const QWidget *focused = QApplication::focusWidget();
        qsizetype at = -1;
        for (qsizetype i = 0; i < panes.size(); ++i) {
            if (focused && (focused == panes.at(i) || panes.at(i)->isAncestorOf(focused)))
                at = i;
        }
        if (at < 0)
            at = forward ? panes.size() - 1 : 0;
        for (qsizetype step = 1; step <= panes.size(); ++step) {
            const qsizetype next = (at + (forward ? step : panes.size() - step)) % panes.size();
            QWidget *pane = panes.at(next);
            if (pane != edit && !dock->isVisible()) {
                dock->show();
                dock->raise();
            }
            if (pane->isEnabled()) {
                pane->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    };
    auto *nextPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
    nextPane->setObjectName(QStringLiteral("nextPaneShortcut"));
    connect(nextPane, &QShortcut::activated, this, [movePane] { movePane(true); });
    auto *previousPane = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
    previousPane->setObjectName(QStringLiteral("previousPaneShortcut"));
    connect(previousPane, &QShortcut::activated, this, [movePane] { movePane(false); });
}

void ZidIva::showEvent(QShowEvent *event)
{
    // After the first sizing by whoever made the window: the size the user left it at wins.
    if (!layoutRestored) {
        layoutRestored = true;
        QSettings settings(settingsFile, QSettings::IniFormat);
        restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray());
        restoreState(settings.value(QStringLiteral("window/state")).toByteArray());
    }
    QMainWindow::showEvent(event);
}

void ZidIva::saveLayout()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("window/state"), saveState());
}

void ZidIva::setCurrentFile(const QString &fileName)
{
    curFile = fileName;
    edit->document()->setModified(false);
    setWindowModified(false);

    const QString shownName = curFile.isEmpty() ? tr("untitled.txt") : strippedName(curFile);
    // Two-argument arg(): a "%2" inside a file name stays as it is.
    setWindowTitle(tr("%1[*] - %2").arg(shownName, QCoreApplication::applicationName()));
}

QString ZidIva::strippedName(const QString &fullFileName) const
{
    return QFileInfo(fullFileName).fileName();
}
