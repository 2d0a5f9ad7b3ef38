#pragma once

#include <QString>

// The application's phase. Onboarding carries the onboarding step's stored
// name ("welcome", "gtdSetup", ...), an error its message.
class AppPhase
{
public:
    enum class Kind { Launching, CheckingOnboarding, Onboarding, Running, Backgrounded, Terminating, Error };

    AppPhase() = default;
    static AppPhase launching() { return AppPhase(Kind::Launching); }
    static AppPhase checkingOnboarding() { return AppPhase(Kind::CheckingOnboarding); }
    static AppPhase onboarding(const QString &step) { return AppPhase(Kind::Onboarding, step); }
    static AppPhase running() { return AppPhase(Kind::Running); }
    static AppPhase backgrounded() { return AppPhase(Kind::Backgrounded); }
    static AppPhase terminating() { return AppPhase(Kind::Terminating); }
    static AppPhase error(const QString &message) { return AppPhase(Kind::Error, message); }

    Kind kind() const { return m_kind; }
    QString payload() const { return m_payload; }
    QString displayName() const;

    // Equal kinds, and equal payloads for onboarding and error.
    bool operator==(const AppPhase &other) const;

private:
    explicit AppPhase(Kind kind, QString payload = {}) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind = Kind::Launching;
    QString m_payload;
};
