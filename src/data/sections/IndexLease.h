#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

// Lets background reads use an index reader that belongs to somebody else
// (the store's HalvornDB) only while its owner still stands. A read takes
// the lease for the time it touches the reader; the owner revokes it before
// it goes, which waits for a read under way and refuses every later one.
// Copies share one lease.
class IndexLease
{
public:
    IndexLease();

    // False once revoked.
    bool acquire() const;
    void release() const;
    // Waits until no read holds the lease; from then on acquire() fails.
    void revoke() const;

    class Hold
    {
    public:
        explicit Hold(const IndexLease &lease) : m_lease(lease), m_held(lease.acquire()) {}
        ~Hold() { if (m_held) m_lease.release(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        explicit operator bool() const { return m_held; }

    private:
        const IndexLease &m_lease;
        bool m_held;
    };

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        int holders = 0;
        bool revoked = false;
    };
    std::shared_ptr<State> m_state;
};
