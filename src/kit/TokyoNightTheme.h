/*
 * Declares a theme made of overrides alone, with no fields, so instances differ in nothing but
 * their QObject state.
 */
#pragma once

#include "kit/Theme.h"

// The dark default theme. Every colour is built afresh on each read.
class TokyoNightTheme : public Theme
{
    Q_OBJECT

public:
    using Theme::Theme;

    // The settings page shows the name on a radio button and uses the id for lookup, so the name
    // can change without breaking the selection.
    QString name() const override;
    QString id() const override;
    QColor background() const override;
    QColor backgroundSecondary() const override;
    QColor backgroundTertiary() const override;
    QColor text() const override;
    QColor textSecondary() const override;
    QColor textTertiary() const override;
    QColor accent() const override;
    QColor divider() const override;
    QColor gtdNext() const override;
    QColor gtdTodo() const override;
    QColor gtdWaiting() const override;
    QColor gtdSomeday() const override;
    // The one translucent colour here; code that turns it into text must keep the alpha.
    QColor gtdDone() const override;
    QColor gtdCancelled() const override;
    QColor gtdProject() const override;
    QColor statusOverdue() const override;
    QColor statusDueToday() const override;
    QColor statusDueSoon() const override;
    QColor statusFocus() const override;
    QColor statusSuccess() const override;
    QColor statusError() const override;
    QColor statusWarning() const override;
    ColorScheme colorScheme() const override;
};
