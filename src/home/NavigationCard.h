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

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_subtitle;
    QString m_shortcut;
    QColor m_color;
    std::optional<qint64> m_badge;
    bool m_hovered = false;
};
