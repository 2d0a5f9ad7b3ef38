#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a session ending, Ctrl-C, a closed
// terminal) into an orderly QCoreApplication::quit(), so the quit sequence
// runs and the daemons are stopped instead of being left behind. The signal
// handler only writes a byte to a pipe; the quit happens on the main thread.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; call once, after the application object exists.
    static void install();

private:
    explicit QuitSignals(int readFd, QObject *parent);
    static void handle(int signal);

    QSocketNotifier *m_notifier = nullptr;
};
