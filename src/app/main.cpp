#include "zidiva.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QSize>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // Windows shows IDI_ICON1 from the executable; elsewhere the icon comes from the resource.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora.png")));

    QTranslator translator;
    (void)translator.load(QStringLiteral("ts/velmora_") + QLocale::system().name());
    QCoreApplication::installTranslator(&translator);

    auto *window = new ZidIva;
    window->resize(QSize(800, 450));
    window->show();
    return app.exec();
}
