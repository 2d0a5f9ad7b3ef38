#pragma once

#include <chrono>

// Changes the usual time limit of HalvornClient or BridgeClient while it
// lives and puts back the one it found on every exit, also when a failed
// check ends the caller early. Meant for requests made deep inside a screen,
// where no request can carry its own limit (HalvornRequest::timeLimit); the
// limit holds for every exchange of that client the process starts meanwhile.
class ClientTimeLimitScope
{
public:
    enum class Client { Halvorn, Bridge };

    // Keeps the client's limit until set() changes it.
    explicit ClientTimeLimitScope(Client client);
    ClientTimeLimitScope(Client client, std::chrono::milliseconds limit);
    ~ClientTimeLimitScope();
    ClientTimeLimitScope(const ClientTimeLimitScope &) = delete;
    ClientTimeLimitScope &operator=(const ClientTimeLimitScope &) = delete;

    // Another limit while the scope lives.
    void set(std::chrono::milliseconds limit) const;
    // The limit found when the scope began, before the scope ends.
    void restore() const { set(m_before); }
    std::chrono::milliseconds before() const { return m_before; }

private:
    Client m_client;
    std::chrono::milliseconds m_before;
};
