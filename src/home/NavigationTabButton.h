#pragma once

#include "home/NavigationItem.h"

#include <QAbstractButton>

#include <optional>

class QMimeData;

// One tab of the main window's tab bars, drawn for its bar: a symbol and
// title side by side (top), a symbol over a small title (bottom), or the
// title alone (compact). A tab can be dragged onto another tab of the same
// window to reorder the tabs; drops from anywhere else are refused.
class NavigationTabButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Style { Top, Bottom, Compact };
    static constexpr const char *mimeType = "application/x-tarsel-navigation-item";

    NavigationTabButton(NavigationItem item, Style style, QWidget *parent = nullptr);

    NavigationItem item() const { return m_item; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadge(std::optional<qint64> badge);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Whether a drop from `source` carrying `mime` is taken: only another
    // tab of this window.
    bool acceptsDropFrom(const QObject *source, const QMimeData *mime) const;
    // Handles such a drop; false when it is refused.
    bool dropFrom(const QObject *source, const QMimeData *mime);

Q_SIGNALS:
    // A tab of this window was dropped here: its id, then this tab's id.
    void tabDropped(const QString &fromId, const QString &toId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    NavigationItem m_item;
    Style m_style;
    bool m_selected = false;
    std::optional<qint64> m_badge;
    QPoint m_pressPos;
};
