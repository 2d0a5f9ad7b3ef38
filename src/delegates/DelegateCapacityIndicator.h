#pragma once

#include "delegates/DelegateRules.h"

#include <QWidget>

// The workload card of the delegate detail: the sum of the delegate's
// projects and unread messages named Low, Medium, High or Very High, as a
// coloured dot and a bar, with the counts below.
class DelegateCapacityIndicator : public QWidget
{
    Q_OBJECT
public:
    DelegateCapacityIndicator(qint64 projectCount, qint64 emailCount, QWidget *parent = nullptr);

    qint64 total() const { return m_projects + m_emails; }
    QString capacityLevel() const;
    QColor capacityColor() const;
    double fillFraction() const;
    QString totalText() const;
    QString countsText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_projects = 0;
    qint64 m_emails = 0;
};
