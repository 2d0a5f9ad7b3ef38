#pragma once

#include <QAbstractButton>

// The small button of the filter bars: the filter symbol, a label and, when
// some filter is on, a blue count badge, on a pale rounded background.
class FilterBarButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FilterBarButton(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setBadge(int count);
    int badge() const { return m_badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_badge = 0;
};
