#pragma once

#include <QDateTime>
#include <QWidget>

class ModularCaptureModel;
class QCheckBox;
class QDateEdit;
class QTimeEdit;

// The defer and due dates, each with an optional time of day, and, while
// neither is set, the quick dates Today, Tomorrow and +1 Week (which set the
// defer date from now).
class CaptureScheduleFields : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureScheduleFields(ModularCaptureModel *model, QWidget *parent = nullptr);

    // Now plus `days` calendar days, at the same wall-clock time.
    static QDateTime quickDate(const QDateTime &now, int days);

private:
    struct Row
    {
        QCheckBox *has = nullptr;
        QDateEdit *date = nullptr;
        QCheckBox *hasTime = nullptr;
        QTimeEdit *time = nullptr;
    };
    Row buildRow(const QString &name, const QString &symbol, const QColor &color, const QString &text, bool defer);
    void refresh();

    ModularCaptureModel *m_model;
    Row m_defer;
    Row m_due;
    QWidget *m_quick = nullptr;
    bool m_refreshing = false;
};
