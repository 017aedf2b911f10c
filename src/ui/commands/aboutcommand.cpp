/*
 * Registers the About action and shows its box, built as one HTML string from the application's
 * name and version, a fixed text and, if there is one, the user's own data folder. The highlighted
 * key is ignored.
 */
#include "aboutcommand.h"

#include "cryptcontext.h"

#include <QCoreApplication>

AboutCommand::AboutCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("aboutAct", tr("&About"), QString(), tr("Show the application's About box"),
                QStringLiteral("help.png"));
}

void AboutCommand::execute(const KeyInfo &)
{
    const QString title = tr("About ") + QCoreApplication::applicationName();
    const QString heading = QLatin1String("<center><h2>") + QCoreApplication::applicationName() + QLatin1Char(' ') +
                            QCoreApplication::applicationVersion() + QLatin1String("</h2></center>");
    const QString body = tr("<center>This is a tool for simple encryption<br>"
                            "and decryption of text files.<br>"
                            "It is free software under the GPL-3.0-or-later licence.<br>"
                            "<br>"
                            "<b>Developers:</b><br>"
                            "the velmora developers<br>"
                            "<br>"
                            "Questions, bug reports and suggestions<br>"
                            "are welcome in the project's issue tracker.<br>"
                            "<br>"
                            "Keep your keys safe<br>"
                            "and your passwords secret.</center>");
    // The text opens with tags, so Qt's automatic format detection renders all of it as rich text;
    // showPlainMessage() would show the tags themselves.
    QString text = heading + body;
    // A host without a context gives an empty folder, the same as when keyring and settings lie
    // beside the program, and the paragraph is left out.
    const QString userFolder = host().context() ? host().context()->userDataFolder() : QString();
    if (!userFolder.isEmpty())
        text += QLatin1String("<p>") +
                tr("The program's folder is not writable, so your keyring and settings are kept in your own "
                   "folder %1.")
                    .arg(userFolder.toHtmlEscaped()) +
                QLatin1String("</p>");
    QMessageBox::about(host().dialogParent(), title, text);
}
