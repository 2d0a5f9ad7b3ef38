#pragma once

#include <QWidget>

#include <optional>

// A project's horizon as a small badge ("H4" with its symbol, in its
// colour); nothing for no horizon, 0, or a number without a horizon.
class HorizonBadge : public QWidget
{
    Q_OBJECT

public:
    enum class BadgeSize { compact, normal };

    HorizonBadge(std::optional<int> horizon, BadgeSize size, QWidget *parent = nullptr);
    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};
