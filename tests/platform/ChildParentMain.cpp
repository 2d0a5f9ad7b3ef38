// A parent program for the child-lifetime tests:
//   child-parent end-with-parent|outlive <program> [arguments...]
// starts <program> as a ChildProcess (ending with this process or not),
// prints "child <pid>" and waits until it is killed.
#include "platform/ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 2 ? argv[1] : "";
    if (mode != "end-with-parent" && mode != "outlive") {
        std::fputs("usage: child-parent end-with-parent|outlive <program> [arguments...]\n", stderr);
        return 2;
    }
    QStringList arguments;
    for (int i = 3; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ChildProcess child(QString::fromLocal8Bit(argv[2]), arguments);
    child.setEndWithParent(mode == "end-with-parent");
    QString error;
    if (!child.start(&error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("child %lld\n", static_cast<long long>(child.pid()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
