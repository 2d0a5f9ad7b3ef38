#pragma once

#include <QByteArray>

struct stat;

// A read lease on the file being replaced, held from the replace's last
// check until the exchange is settled. A program that opens the file for
// writing in that time (an editor saving in place) waits in its open() until
// the lease is let go, and the lease shows that it was asked for. The
// replace then puts that file back in place before letting go, so the
// program's save lands in the file everyone sees. Where leases are not
// available (a file of another owner, a file system without them) nothing is
// held and the checks around the exchange stand alone.
class SaveLease
{
public:
    explicit SaveLease(const QByteArray &path);
    // The kernel signals a lease break with SIGIO, whose default ends the
    // process. Our programs use no SIGIO and read a break with F_GETLEASE:
    // whatever takes a lease, for however short a time, calls this first.
    static void ignoreBreakSignal();
    ~SaveLease();
    SaveLease(const SaveLease &) = delete;
    SaveLease &operator=(const SaveLease &) = delete;

    bool held() const { return m_held; }
    // Someone had the file open for writing when the lease was asked for.
    bool busy() const { return m_busy; }
    // Someone has asked to open the leased file for writing since.
    bool broken() const;
    // The state of the leased file, whatever name it has now.
    bool stat(struct stat *st) const;
    // The descriptor the lease is held on (open for reading at its start;
    // -1 when the file could not be opened), still owned by the lease.
    int fd() const { return m_fd; }
    // Lets the lease go and hands over the descriptor of the file (-1 when
    // it could not be opened); the caller closes it.
    int release();

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_busy = false;
};
