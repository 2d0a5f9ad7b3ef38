#pragma once

// The connection whose request the calling thread is handling, for a handler
// that wants to know whether its client still waits for the reply: a client
// that gave up (its time limit ran out) has closed the connection, and a
// change it asked for may then be left undone rather than carried out
// behind its back.
class ServedClient
{
public:
    // Marks `fd` as the calling thread's client while it lives.
    class Scope
    {
    public:
        explicit Scope(int fd);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        int m_previous;
    };

    // True when the calling thread serves a connection whose peer has closed
    // it (not merely ended its sending side, as every client does after its
    // request); false when it still waits or no connection is being served.
    static bool hasGone();
};
