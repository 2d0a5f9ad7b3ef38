#pragma once

#include "areas/WeekStat.h"

#include <QList>
#include <QWidget>

// One bar per week of the velocity statistic, oldest first: 16 wide, at
// most 32 high (at least 4), the current week in green and the others in
// purple, each with its label under it.
class AreaVelocityBars : public QWidget
{
    Q_OBJECT
public:
    explicit AreaVelocityBars(QWidget *parent = nullptr);
    void setStats(const QList<WeekStat> &stats, qint64 maxWeeklyCount);
    // The height of a week's bar.
    static qreal barHeight(qint64 count, qint64 maxWeeklyCount);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<WeekStat> m_stats;
    qint64 m_max = 1;
};
