// Opens a file in the window, replaces its text with a long one and saves it, answering the
// window's dialogs; prints what happened as JSON. The test runs it under a small file size
// limit, so the save fails part way like on a full disk.
#include "dialoganswerer.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: zidiva_savehelper APPDIR FILE CHARS\n");
        return 2;
    }
    const QString fileName = args.at(2);

    ZidIva window(args.at(1));
    window.show();
    if (!waitForIdle(&window))
        return 3;
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(fileName));
    window.open();

    auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
    const QString loaded = edit->toPlainText();
    edit->setPlainText(QString(args.at(3).toInt(), QLatin1Char('x')));
    edit->document()->setModified(true);

    window.statusBar()->showMessage(QStringLiteral("before saving"));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    const bool saved = window.save();

    QJsonArray dialogs;
    for (const DialogAnswerer::Seen &seen : answerer.seen())
        dialogs.append(QJsonObject{{QStringLiteral("class"), seen.className},
                                   {QStringLiteral("title"), seen.title},
                                   {QStringLiteral("text"), seen.text}});
    const QJsonObject report{{QStringLiteral("loaded"), loaded},
                             {QStringLiteral("saved"), saved},
                             {QStringLiteral("dialogs"), dialogs},
                             {QStringLiteral("unexpected"), int(answerer.unexpected().size())},
                             {QStringLiteral("status"), window.statusBar()->currentMessage()},
                             {QStringLiteral("title"), window.windowTitle()},
                             {QStringLiteral("modified"), edit->document()->isModified()}};
    const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
