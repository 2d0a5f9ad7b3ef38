#pragma once

#include "data/ProjectHealth.h"

#include <QColor>
#include <QString>
#include <QWidget>

// halvornd's verdict on a project as a small badge: its symbol and, when
// asked, its label, in its colour, with the help text on hover.
class HealthBadge : public QWidget
{
    Q_OBJECT

public:
    enum class BadgeSize { compact, normal };

    HealthBadge(ProjectHealth health, bool showLabel, BadgeSize size, QWidget *parent = nullptr);

    static QString label(ProjectHealth health);
    static QString symbol(ProjectHealth health);
    static QColor color(ProjectHealth health);
    static QString helpText(ProjectHealth health);
};
