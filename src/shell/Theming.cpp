#include "shell/Theming.h"

#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/ThemePalette.h"

#include <QApplication>
#include <QMenu>
#include <QColor>
#include <QPalette>
#include <QVariant>
#include <QWidget>

bool Theming::isDark()
{
    const Theme *theme = ThemeManager::shared().currentTheme();
    return !theme || theme->colorScheme() == Theme::ColorScheme::Dark;
}

std::optional<bool> Theming::isDarkTheme(const QObject *object)
{
    const auto *theme = qobject_cast<const Theme *>(object);
    if (!theme)
        return std::nullopt;
    return theme->colorScheme() == Theme::ColorScheme::Dark;
}

QString Theming::themeName(const QObject *object)
{
    const auto *theme = qobject_cast<const Theme *>(object);
    return theme ? theme->name() : QString();
}

void Theming::applyAppearance(QWidget *window, bool dark)
{
    QPalette palette = window->palette();
    const QColor background = dark ? QColor::fromRgbF(0.102f, 0.106f, 0.149f) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xc0, 0xca, 0xf5) : QColor(0x1f, 0x23, 0x28);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setProperty("tarselDarkAppearance", dark);
}

void Theming::applyApplicationPalette(const QObject *object)
{
    const Theme *theme = qobject_cast<const Theme *>(object);
    if (!theme)
        theme = ThemeManager::shared().currentTheme();
    if (!theme || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QPalette palette = ThemePalette::build(*theme);
    QApplication::setPalette(palette);
    // Menus built before the change keep the class palette the platform
    // gave them; they get the theme's directly.
    // A widget styled by a style sheet (its own or an ancestor's) keeps the
    // palette it had when its style was resolved, wherever it is (a sheet
    // open over a window too); resolving it again gives it the text and
    // placeholder colours of the new theme.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (qobject_cast<QMenu *>(widget)) {
            widget->setPalette(palette);
        } else if (!widget->styleSheet().isEmpty() || widget->style() != QApplication::style()) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }
}

QWidget *Theming::wrap(QWidget *rootView)
{
    return new ThemeAwareView(rootView);
}
