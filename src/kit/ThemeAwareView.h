#pragma once

#include <QPointer>
#include <QWidget>

class Theme;
class ThemeManager;

// The wrapper around every window's root widget. It gives its content the
// current theme: the theme's palette (inherited by every child widget), a
// background in the theme's colour, and the theme itself for widgets that
// paint with theme colours (themeFor). It follows the manager's changes. It
// does not touch the font scale.
class ThemeAwareView : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of content. Observes ThemeManager::shared() unless a
    // manager is given.
    explicit ThemeAwareView(QWidget *content, ThemeManager *manager = nullptr, QWidget *parent = nullptr);

    QWidget *content() const;
    ThemeManager *themeManager() const;
    Theme *theme() const;

    // The theme of the nearest enclosing ThemeAwareView. A widget outside any
    // wrapper (one not placed yet, or a window of its own such as a menu)
    // gets the application's theme, the one its palette has; where the
    // application has none (a manager of its own), the default Tokyo Night.
    static const Theme &themeFor(const QWidget *widget);
    // The manager of the nearest enclosing ThemeAwareView, or nullptr.
    static ThemeManager *themeManagerFor(const QWidget *widget);
    static const Theme &defaultTheme();

Q_SIGNALS:
    void themeChanged(Theme *theme);

private:
    void apply();
    void onCurrentThemeChanged(Theme *theme);

    QPointer<ThemeManager> m_manager;
    QWidget *m_content = nullptr;
    QString m_appliedThemeId;
};
