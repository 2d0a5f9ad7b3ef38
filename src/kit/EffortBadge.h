#pragma once

#include <QWidget>

// An effort ("1:30") shown as "1h 30m" with a clock glyph, in the theme's
// accent colour on a faint accent fill. Text that is not hours and minutes
// is shown as written.
class EffortBadge : public QWidget
{
    Q_OBJECT

public:
    explicit EffortBadge(const QString &effort, bool compact = false, QWidget *parent = nullptr);

    QString effort() const;
    static QString displayText(const QString &effort);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_effort;
    bool m_compact;
};
