#pragma once

#include <chrono>

// What a client sent on a Unix socket and the server has not read yet. The
// kernel charges each sent piece to the sender until the receiver has taken
// it, so an empty send queue means the server has read all of it: a test
// that sends a request in parts waits on this between them, so that the
// server reads each part on its own.
class SentBytes
{
public:
    // True once the peer has read everything sent on `fd`; false after
    // `timeout`, or when the queue cannot be asked.
    static bool waitUntilRead(int fd, std::chrono::milliseconds timeout = std::chrono::seconds(10));
};
