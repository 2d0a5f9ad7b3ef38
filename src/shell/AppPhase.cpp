/*
 * Turns a phase into its display text and compares two phases; the step name or message held as
 * payload completes the text for onboarding and errors, and counts in the comparison for those two
 * kinds alone.
 */
#include "shell/AppPhase.h"

namespace {
QString stepTitle(const QString &step)
{
    if (step == QLatin1String("welcome"))
        return QStringLiteral("Welcome");
    if (step == QLatin1String("gtdSetup"))
        return QStringLiteral("GTD Setup");
    if (step == QLatin1String("permissions"))
        return QStringLiteral("Permissions");
    if (step == QLatin1String("integrations"))
        return QStringLiteral("Integrations");
    if (step == QLatin1String("complete"))
        return QStringLiteral("Complete");
    // An unlisted step keeps its stored name, so "import" would be shown as "Setup: import".
    return step;
}
} // namespace

QString AppPhase::displayName() const
{
    switch (m_kind) {
    case Kind::Launching: return QStringLiteral("Launching");
    case Kind::CheckingOnboarding: return QStringLiteral("Checking Setup");
    case Kind::Onboarding: return QStringLiteral("Setup: ") + stepTitle(m_payload);
    case Kind::Running: return QStringLiteral("Running");
    case Kind::Backgrounded: return QStringLiteral("Backgrounded");
    case Kind::Terminating: return QStringLiteral("Shutting Down");
    case Kind::Error: return QStringLiteral("Error: ") + m_payload;
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new kind is left out above.
    return {};
}

bool AppPhase::operator==(const AppPhase &other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Kind::Onboarding || m_kind == Kind::Error)
        return m_payload == other.m_payload;
    return true;
}
