#pragma once

#include <QMetaType>

// How a child process ended: with an exit status, or by a signal.
struct ChildExit
{
    enum class Kind { Exited, Signalled };

    Kind kind = Kind::Exited;
    int code = 0;   // the exit status, or the number of the terminating signal

    bool exitedWith(int status) const { return kind == Kind::Exited && code == status; }
    bool signalledBy(int signal) const { return kind == Kind::Signalled && code == signal; }
    bool operator==(const ChildExit &) const = default;
};

Q_DECLARE_METATYPE(ChildExit)
