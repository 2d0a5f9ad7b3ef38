#pragma once

#include <QColor>
#include <QDateTime>
#include <QWidget>

class Theme;

// A deadline: "Today", "Tomorrow" or the short date (and time), with a
// warning glyph once it has passed, coloured overdue, due today, due soon
// (tomorrow) or grey.
class DeadlineBadge : public QWidget
{
    Q_OBJECT

public:
    explicit DeadlineBadge(const QDateTime &date, bool showTime = false, QWidget *parent = nullptr);

    QDateTime date() const;

    // The parts of the badge for a given current instant.
    static QString text(const QDateTime &date, bool showTime, const QDateTime &now);
    static bool showsWarning(const QDateTime &date, const QDateTime &now);
    static QColor color(const Theme &theme, const QDateTime &date, const QDateTime &now);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDateTime m_date;
    bool m_showTime;
};
