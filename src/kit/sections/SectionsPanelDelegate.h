#pragma once

#include "data/sections/SectionType.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

class SectionsPanelModel;
struct SectionsPanelRow;

// Paints the lines of the sections panel: the inbox-zero header and source
// rows, the foldable section headers and the task rows with their state
// glyph, review mark, deadline, project and age. Sizes follow the global font
// scale; the named colours are fixed, the primary text colour is the window's.
class SectionsPanelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SectionsPanelDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QString sectionSymbol(SectionType section);
    static QColor sectionColor(SectionType section);
    // A font of the widget's family at `size` logical pixels times the scale.
    static QFont scaledFont(const QFont &base, double size, QFont::Weight weight = QFont::Normal);

private:
    void paintInboxZeroHeader(QPainter *p, const QStyleOptionViewItem &o, const SectionsPanelRow &r) const;
    void paintInboxSource(QPainter *p, const QStyleOptionViewItem &o, const SectionsPanelRow &r) const;
    void paintSectionHeader(QPainter *p, const QStyleOptionViewItem &o, const SectionsPanelRow &r) const;
    void paintTask(QPainter *p, const QStyleOptionViewItem &o, const SectionsPanelRow &r, bool selected) const;
};
