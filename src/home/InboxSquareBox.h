#pragma once

#include <QAbstractButton>

#include <optional>

class QMimeData;

// One tile of the home page's inbox section: the source's symbol, its count
// and its name; orange while the source holds items, pale green when empty,
// grey with a dash when the source could not be read (its tip says so).
// Clicking runs the button's clicked(); a tile can be dragged onto another
// tile of the same window to reorder them.
class InboxSquareBox : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr const char *mimeType = "application/x-tarsel-inbox-source";

    InboxSquareBox(const QString &sourceId, const QString &icon, const QString &name, std::optional<qint64> count,
                   QWidget *parent = nullptr);

    QString sourceId() const { return m_sourceId; }
    std::optional<qint64> count() const { return m_count; }
    bool isEmpty() const { return m_count && *m_count < 1; }
    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override;

    // Only another tile of this window is taken.
    bool acceptsDropFrom(const QObject *source, const QMimeData *mime) const;
    bool dropFrom(const QObject *source, const QMimeData *mime);

Q_SIGNALS:
    // Another tile of this window was dropped on this one.
    void tileDropped(const QString &fromId, const QString &toId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString countText() const;

    QString m_sourceId;
    QString m_icon;
    QString m_name;
    std::optional<qint64> m_count;
    bool m_hovered = false;
    bool m_dragging = false;
    QPoint m_pressPos;
};
