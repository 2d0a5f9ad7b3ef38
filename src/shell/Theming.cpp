#include "shell/Theming.h"

#include "platform/Defaults.h"

#include <QColor>
#include <QPalette>
#include <QVariant>
#include <QWidget>

bool Theming::isDark()
{
    const auto id = Defaults::standard().string(QStringLiteral("selectedThemeId"));
    return !(id && *id == QLatin1String("light"));
}

std::optional<bool> Theming::isDarkTheme(const QObject *theme)
{
    if (!theme)
        return std::nullopt;
    const QVariant scheme = theme->property("colorScheme");
    if (scheme.typeId() != QMetaType::QString)
        return std::nullopt;
    return scheme.toString() != QLatin1String("light");
}

QString Theming::themeName(const QObject *theme)
{
    return theme ? theme->property("name").toString() : QString();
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

QWidget *Theming::wrap(QWidget *rootView)
{
    return rootView;
}
