#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

// The symbols the checklist screens draw: the kit's symbols, plus the few
// it lacks (play, branch, import, a folder with a question mark, minus),
// bundled with this library and tinted the same way.
class ChecklistGlyph
{
public:
    static QPixmap pixmap(const QString &symbolName, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &symbolName, const QColor &color, int size = 16);
    // The symbol a checklist's icon text stands for (a glyph of the icon
    // font, the default checklist glyph among them); none for other text
    // such as an emoji, which is drawn as text.
    static std::optional<QString> symbolForIcon(const QString &iconText);
};
