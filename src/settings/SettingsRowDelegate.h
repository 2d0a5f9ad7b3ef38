#pragma once

#include <QStyledItemDelegate>

#include <optional>

// Paints one row of the settings lists (contexts, areas, people): an icon
// glyph, the title (optionally in the accent colour), a second text beside
// it or under it, and small symbol buttons at the right end. A click on a
// button reports the button's symbol; a click elsewhere on the row reports
// the row.
class SettingsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role {
        GlyphRole = Qt::UserRole + 1,
        GlyphFallbackRole, // the symbol drawn for an icon-font glyph the kit has no drawing of
        SubtitleRole,
        DetailRole,        // a third line under the subtitle
        AccentTitleRole,
        ButtonsRole,       // symbol names, left to right
        KeyRole,           // what identifies the row for its owner
        SymbolRole,        // a symbol drawn in place of the icon glyph
    };
    enum class Layout { Inline, Stacked };

    explicit SettingsRowDelegate(Layout layout, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The symbol drawn for an icon text: the drawing of an icon-font glyph,
    // `fallback` for a glyph the kit has no drawing of; none for other text
    // (an emoji, a letter), which is drawn as text.
    static std::optional<QString> symbolFor(const QString &glyph, const QString &fallback);

    // The rectangle of the button at `position` (0 = leftmost) of `count`.
    static QRect buttonRect(const QRect &row, int position, int count);

Q_SIGNALS:
    void buttonClicked(const QModelIndex &index, const QString &symbol);
    void rowClicked(const QModelIndex &index);

private:
    Layout m_layout;
};
