#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class Theme;

// The glyph names and label of a GTD state keyword. Glyphs are named by their
// symbol names ("bolt.circle"); SymbolIcon turns a name into an icon.
class GTDStateStyle
{
public:
    QString icon;
    QString filledIcon;
    QString label;

    // Case-insensitive match of the known states; any other text gets the
    // circle glyphs and itself, unchanged, as label.
    static GTDStateStyle forState(const QString &state);
    // The states a user may pick for an open task, in menu order.
    static QStringList activeStates();
    // The display name of an exact, upper-case state keyword under the
    // "state." keys; any other text is returned unchanged.
    static QString localizedStateName(const QString &state);

    // The theme colour of the label; the secondary text colour for unknown ones.
    QColor color(const Theme &theme) const;

    bool operator==(const GTDStateStyle &) const = default;
};
