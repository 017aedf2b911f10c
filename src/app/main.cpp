#include "cryptcore.h"
#include "endingsignals.h"
#include "selftest.h"
#include "singleinstance.h"
#include "startup.h"
#include "zidiva.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTranslator>

#include <memory>

int main(int argc, char *argv[])
{
    if (const int status = Startup::answerCommandLine(argc, argv); status >= 0)
        return status;
    QApplication app(argc, argv);
    // At once, so a signal during start-up waits for the event loop rather than killing the program.
    EndingSignals endingSignals;
    Startup::setApplicationIdentity();
    // Windows shows IDI_ICON1 from the executable; elsewhere the icon comes from the resource.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora.png")));

    // Declared after the application, so they go first when main returns.
    QTranslator translator;
    Startup::installTranslation(translator, QLocale::system().name());
    QTranslator qtTranslator;
    Startup::installQtTranslation(qtTranslator, QLocale::system().name());

    Startup::applyArguments(QCoreApplication::arguments());

    const QString keyFile = SelfTest::keyFileFrom(QCoreApplication::arguments());
    // One window per keyring: a later start hands its file to the window open there and ends.
    SingleInstance instance(velmora::EngineConfig::forAppDir(QCoreApplication::applicationDirPath()).homeDir);
    if (keyFile.isEmpty() && instance.handOver(Startup::commandLineFilePath(QCoreApplication::arguments())))
        return 0;

    // Owned here, so its destructor runs before the application's and wipes the kept passphrase.
    const std::unique_ptr<ZidIva> window(Startup::createMainWindow());
    window->show();
    // Ends as Quit does, with the shell's status for a program a signal ended. The loop ends
    // even where another of the program's windows is still open.
    int endingSignal = 0;
    QObject::connect(&endingSignals, &EndingSignals::received, window.get(), [&window, &endingSignal](int number) {
        endingSignal = number;
        window->closeWithoutAsking();
    });
    QObject::connect(window.get(), &ZidIva::closedWithoutAsking, &app,
                     [&endingSignal] { QCoreApplication::exit(128 + endingSignal); });
    if (!keyFile.isEmpty())
        return SelfTest(*window, keyFile).run();
    instance.serve(window.get());
    Startup::openCommandLineFile(*window, QCoreApplication::arguments());
    return app.exec();
}
