#include "platform/SystemLog.h"
#include "shell/BuildInfo.h"
#include "shell/DaemonManager.h"
#include "shell/LanguageManager.h"
#include "shell/Logger.h"
#include "shell/QuitSignals.h"

#include <QApplication>
#include <QMainWindow>
#include <QStringList>

int main(int argc, char **argv)
{
    // The options print and exit before anything else, so they need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (BuildInfo::handleCommandLine(arguments))
        return 0;

    SystemLog::open(QStringLiteral("tarsel"));
    // The language is fixed for this launch before any window exists.
    LanguageManager::applyAtLaunch();

    QApplication app(argc, argv);
    QuitSignals::install();
    Logger::lifecycle(QStringLiteral("Tarsel ") + BuildInfo::fullVersion() + QStringLiteral(" starting"));

    DaemonManager &daemons = DaemonManager::shared();
    daemons.startAll();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarsel"));
    window.resize(1000, 700);
    window.show();

    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&daemons] {
        daemons.stopAll();
        Logger::lifecycle(QStringLiteral("Shutdown complete"));
        Logger::flush();
    });
    return app.exec();
}
