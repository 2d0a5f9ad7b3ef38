#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

// One card of the welcome window's grid: a tinted symbol tile, the title
// with an optional count badge, a subtitle and the key hint. Clicking runs
// clicked().
class NavigationCard : public QAbstractButton
{
    Q_OBJECT
public:
    NavigationCard(const QString &icon, const QString &title, const QString &subtitle, const QString &shortcut,
                   const QColor &color, QWidget *parent = nullptr);

    // Shown only when the count is 1 or more.
    void setBadge(std::optional<qint64> badge);
    std::optional<qint64> badge() const { return m_badge; }

    QSize sizeHint() const override;

    // The subtitle's lines as the card shows them at its width: one line, or
    // two wrapped at spaces where one does not hold it, the second elided
    // when two do not either (the tooltip has the whole text).
    QStringList shownSubtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Where the subtitle starts, and how wide it may be beside the key hint.
    static constexpr int kTextLeft = 16 + 56 + 16;
    int subtitleWidth() const;

    QString m_icon;
    QString m_subtitle;
    QString m_shortcut;
    QColor m_color;
    std::optional<qint64> m_badge;
    bool m_hovered = false;
};
