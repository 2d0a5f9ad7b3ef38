#pragma once

#include "kit/Theme.h"
#include "support/SavedPicture.h"

#include <QColor>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

// Judges a widget in a saved picture as a person would read it: every text
// is drawn on it, the first (its heading) in the theme's text colour, and
// at `at` it stands on one of the theme's backgrounds, light or dark as the
// theme is.
inline void expectShownInTheme(const SavedPicture &shot, const QWidget *on, const Theme &theme, const QStringList &texts,
                               QPoint at)
{
    const QStringList drawn = shot.textsOn(on);
    for (const QString &text : texts)
        EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " not in " << drawn.join(" | ").toStdString();
    if (!texts.isEmpty()) {
        const QColor ink = shot.inkOf(texts.first(), shot.rectOf(on));
        EXPECT_EQ(ink, theme.text()) << texts.first().toStdString() << " " << ink.name().toStdString();
    }
    const QColor surface = shot.colorAt(on, at);
    EXPECT_TRUE(SavedPicture::near(surface, theme.background()) || SavedPicture::near(surface, theme.backgroundSecondary()))
        << surface.name().toStdString();
    EXPECT_EQ(surface.lightnessF() > 0.5, theme.colorScheme() == Theme::ColorScheme::Light) << surface.name().toStdString();
}
