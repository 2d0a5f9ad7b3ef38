#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <initializer_list>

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

    // A screen's own glyph for a state keyword, in place of the table's.
    struct SymbolRow {
        QLatin1StringView state;
        QLatin1StringView symbol;
    };
    // The symbol the state menus, state chips and task rows draw before an
    // exact state keyword: the table's filled glyph for NEXT, WAITING,
    // SOMEDAY, DONE and PROJECT, the plain circle for any other keyword
    // (TODO, CALL, EMAIL and CANCELLED among them). `overrides` are the rows
    // a screen whose own rules draw a state otherwise puts in their place.
    static QString stateSymbol(const QString &state, std::initializer_list<SymbolRow> overrides = {});

    // The theme colour of the label; the secondary text colour for unknown ones.
    QColor color(const Theme &theme) const;

    bool operator==(const GTDStateStyle &) const = default;
};
