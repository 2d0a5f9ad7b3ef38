/*
 * Edits the model's defer and due dates through two rows of the same make, plus a strip of quick
 * buttons for the defer date. Data runs both ways: a user's edit goes through the row's write
 * lambda into the model, and the model's changed signal runs refresh(), which copies the model
 * into the widgets. m_refreshing separates the two directions, so that filling the widgets is not
 * taken for an edit. The constructor calls refresh() last, because it uses both rows and the quick
 * strip.
 */
#include "capture/CaptureScheduleFields.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/ModularCaptureModel.h"
#include "capture/QuickScheduleButton.h"
#include "kit/DateField.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

CaptureScheduleFields::CaptureScheduleFields(ModularCaptureModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("scheduleFields"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(CaptureStyle::caption(L::Common::schedule(), this));
    m_defer = buildRow(QStringLiteral("defer"), QStringLiteral("calendar"), NamedColor::blue(), L::Common::deferUntil(), true);
    m_due = buildRow(QStringLiteral("due"), QStringLiteral("flag.fill"), NamedColor::red(), L::Common::due(), false);
    for (const Row *row : {&m_defer, &m_due}) {
        auto *line = new QHBoxLayout;
        line->addWidget(row->has);
        line->addStretch(1);
        line->addWidget(row->date);
        line->addWidget(row->hasTime);
        line->addWidget(row->time);
        stack->addLayout(line);
    }
    m_quick = new QWidget(this);
    m_quick->setObjectName(QStringLiteral("quickDates"));
    auto *quick = new QHBoxLayout(m_quick);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(8);
    // Only the flag and the date are written; whether the defer date has a time of day stays as
    // the model had it.
    auto setDefer = [this](int days) {
        m_model->hasDeferDate = true;
        m_model->deferDate = quickDate(QDateTime::currentDateTime(), days);
        m_model->touch();
    };
    quick->addWidget(new QuickScheduleButton(L::Datetime::today(), QStringLiteral("sun.max"), [setDefer] { setDefer(0); }, m_quick));
    quick->addWidget(new QuickScheduleButton(L::ContextMenu::tomorrow(), QStringLiteral("sunrise"), [setDefer] { setDefer(1); }, m_quick));
    quick->addWidget(new QuickScheduleButton(L::ContextMenu::plusOneWeek(), QStringLiteral("calendar.badge.plus"),
                                             [setDefer] { setDefer(7); }, m_quick));
    quick->addStretch(1);
    stack->addWidget(m_quick);
    connect(m_model, &ModularCaptureModel::changed, this, &CaptureScheduleFields::refresh);
    refresh();
}

// Builds the result from date, time and zone instead of adding 24 hours per day. From 14:30 on the
// eve of a 23-hour day, one day on is again 14:30, where adding 24 hours would give 15:30. If the
// combination is not a valid moment, now is returned unchanged.
QDateTime CaptureScheduleFields::quickDate(const QDateTime &now, int days)
{
    // Calendar days: the same wall-clock time, whatever the clocks do.
    const QDateTime moved(now.date().addDays(days), now.time(), now.timeZone());
    return moved.isValid() ? moved : now;
}

CaptureScheduleFields::Row CaptureScheduleFields::buildRow(const QString &name, const QString &symbol, const QColor &color,
                                                          const QString &text, bool defer)
{
    Row row;
    row.has = new QCheckBox(text, this);
    row.has->setObjectName(name + QStringLiteral("Check"));
    row.has->setIcon(QIcon(SymbolIcon::pixmap(symbol, color, 12)));
    row.date = DateField::create(name + QStringLiteral("Date"), text, QDate(2000, 1, 1), this);
    row.hasTime = new QCheckBox(L::Common::time(), this);
    row.hasTime->setObjectName(name + QStringLiteral("HasTime"));
    row.hasTime->setFont(TextStyle::caption());
    row.time = new QTimeEdit(this);
    row.time->setObjectName(name + QStringLiteral("Time"));
    row.time->setAccessibleName(L::Common::time());
    row.time->setFixedWidth(80);
    // One handler serves all four widgets of a row and writes the flag, the time flag and the date
    // together. It captures row by value, since the local is gone when a signal arrives, and picks
    // the model's fields at call time from defer.
    auto write = [this, defer, row] {
        if (m_refreshing)
            return;
        bool &has = defer ? m_model->hasDeferDate : m_model->hasDueDate;
        bool &hasTime = defer ? m_model->deferHasTime : m_model->dueHasTime;
        QDateTime &date = defer ? m_model->deferDate : m_model->dueDate;
        has = row.has->isChecked();
        hasTime = row.hasTime->isChecked();
        // The model's time zone is kept, as the editors supply only a date and a time. The time
        // editor's value is stored even while its checkbox is off.
        date = QDateTime(row.date->date(), row.time->time(), date.timeZone());
        m_model->touch();
    };
    connect(row.has, &QCheckBox::toggled, this, write);
    connect(row.hasTime, &QCheckBox::toggled, this, write);
    connect(row.date, &QDateEdit::dateChanged, this, write);
    connect(row.time, &QTimeEdit::timeChanged, this, write);
    return row;
}

void CaptureScheduleFields::refresh()
{
    // Each setter below can emit a signal that runs write at once. Without the flag, setting the
    // first checkbox would store the old contents of the date and time editors in the model before
    // they had been updated.
    m_refreshing = true;
    auto show = [](const Row &row, bool has, bool hasTime, const QDateTime &date) {
        row.has->setChecked(has);
        row.date->setVisible(has);
        row.hasTime->setVisible(has);
        row.time->setVisible(has && hasTime);
        row.hasTime->setChecked(hasTime);
        row.date->setDate(date.date());
        row.time->setTime(date.time());
    };
    show(m_defer, m_model->hasDeferDate, m_model->deferHasTime, m_model->deferDate);
    show(m_due, m_model->hasDueDate, m_model->dueHasTime, m_model->dueDate);
    m_quick->setVisible(!m_model->hasDeferDate && !m_model->hasDueDate);
    m_refreshing = false;
}

#include "moc_CaptureScheduleFields.cpp"
