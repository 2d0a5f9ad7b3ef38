/*
 * Polls the socket's send queue every millisecond until it is empty.
 */
#include "support/SentBytes.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <thread>

bool SentBytes::waitUntilRead(int fd, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int unread = 0;
        if (::ioctl(fd, SIOCOUTQ, &unread) != 0)
            return false;
        if (unread == 0)
            return true;
        // Checked after the queue, so even a zero timeout gets one look.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
