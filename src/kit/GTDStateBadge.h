#pragma once

#include <QColor>
#include <QWidget>

// A small rounded label with a state keyword ("NEXT") in the state's theme
// colour on a faint fill of the same colour.
class GTDStateBadge : public QWidget
{
    Q_OBJECT

public:
    enum class BadgeSize { Compact, Normal, Large };

    struct Metrics {
        qreal fontSize;
        qreal horizontalPadding;
        qreal verticalPadding;
    };
    static Metrics metrics(BadgeSize size);

    explicit GTDStateBadge(const QString &state, BadgeSize size = BadgeSize::Normal, QWidget *parent = nullptr);

    QString state() const;
    void setState(const QString &state);
    BadgeSize badgeSize() const;

    // The shown text: the recognised keyword in upper case, or the state as given.
    QString text() const;
    // The state's colour in the theme around this badge.
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont badgeFont() const;

    QString m_state;
    BadgeSize m_size;
};
