/*
 * Builds the repeat editor in one of two layouts and keeps its controls in step with a single
 * RepeatSettings value. A user's change reaches edit(), which alters a copy of that value, stores
 * it, redraws through refresh() and then emits settingsChanged if something differs. A value from
 * the host goes through setSettings() straight to refresh(), past the signal. As refresh() sets
 * the same controls that report edits, m_refreshing makes edit() ignore what they emit meanwhile.
 * The frame is painted from the stored value too, so the controls are never the source of truth.
 */
#include "kit/RepeatPickerView.h"

#include "kit/ReadableLabel.h"

#include "base/L.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/RepeatTexts.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// The design sizes are the application's pixel sizes, scaled like every
// other screen's text (as point sizes they drew a third larger than the
// captions around the picker).
QFont repeatPickerFont(qreal size, bool bold = false)
{
    return TextStyle::scaled(size, bold ? QFont::Bold : QFont::Normal);
}

} // namespace

// The layout is chosen once. In the compact one the detail controls are never created and their
// pointers stay null, so code that touches them must check m_compact first. The closing refresh()
// needs the checkbox and symbol that either builder makes, and brings the new controls in line
// with the default settings.
RepeatPickerView::RepeatPickerView(bool compact, QWidget *parent)
    : QFrame(parent), m_compact(compact)
{
    setObjectName(QStringLiteral("RepeatPickerView"));
    setAccessibleName(L::Filter::repeat());
    if (m_compact)
        buildCompact();
    else
        buildFull();
    refresh();
}

void RepeatPickerView::buildCompact()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_enabled = new QCheckBox(this);
    m_enabled->setObjectName(QStringLiteral("repeatEnabled"));
    m_enabled->setAccessibleName(L::Filter::repeat());
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("repeatSymbol"));
    m_compactText = new ReadableLabel(QString(), NamedColor::secondary(), this);
    m_compactText->setObjectName(QStringLiteral("repeatSummary"));
    row->addWidget(m_enabled, 0, Qt::AlignVCenter);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_compactText, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { edit([on](RepeatSettings &s) { s.enabled = on; }); });
}

void RepeatPickerView::buildFull()
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(10);
    stack->addLayout(buildFullHeader());

    // The rows below the header live in this widget, so hiding it folds them away while the
    // checkbox stays in reach. It has to exist before the row builders run, because they use it as
    // the parent of their controls.
    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("repeatDetails"));
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(10);
    details->addLayout(buildIntervalRow());
    details->addWidget(buildWeekdayRow());
    details->addLayout(buildFromRow());
    m_summary = new ReadableLabel(QString(), NamedColor::purple(), m_details);
    m_summary->setObjectName(QStringLiteral("repeatSummary"));
    m_summary->setFont(repeatPickerFont(11));
    m_summary->setContentsMargins(0, 4, 0, 0);
    details->addWidget(m_summary);
    stack->addWidget(m_details);

    // Connected last: adding the first item to an empty combo box selects it and emits
    // currentIndexChanged, which would otherwise count as an edit and run refresh() before the
    // later rows exist.
    connectFullControls();
}

// The layout is returned without a parent; the caller's addLayout() takes it over. The same holds
// for the interval and base date rows.
QLayout *RepeatPickerView::buildFullHeader()
{
    auto *header = new QHBoxLayout;
    m_enabled = new QCheckBox(L::Filter::repeat(), this);
    m_enabled->setObjectName(QStringLiteral("repeatEnabled"));
    m_enabled->setAccessibleName(L::Filter::repeat());
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("repeatSymbol"));
    header->addWidget(m_enabled);
    header->addWidget(m_symbol);
    header->addStretch(1);
    return header;
}

QLayout *RepeatPickerView::buildIntervalRow()
{
    auto *intervalRow = new QHBoxLayout;
    intervalRow->setSpacing(8);
    auto *every = new ReadableLabel(L::Filter::every(), NamedColor::secondary(), m_details);
    every->setFont(repeatPickerFont(12));
    m_interval = new QSpinBox(m_details);
    m_interval->setObjectName(QStringLiteral("repeatInterval"));
    m_interval->setAccessibleName(L::Filter::every());
    // Any whole number is taken as typed; the summary treats values below 2
    // as "every unit".
    m_interval->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_interval->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_interval->setFixedWidth(48);
    m_frequency = new QComboBox(m_details);
    m_frequency->setObjectName(QStringLiteral("repeatFrequency"));
    m_frequency->setAccessibleName(L::Datetime::week());
    m_frequency->setMinimumWidth(90);
    // Each item carries its enum value as data, and both reading and selecting go by that data, so
    // the order of the items doesn't matter. The names set here are replaced by refresh() to suit
    // the interval.
    for (RepeatFrequency frequency : repeatFrequencyAllCases())
        m_frequency->addItem(RepeatTexts::displayName(frequency), static_cast<int>(frequency));
    intervalRow->addWidget(every);
    intervalRow->addWidget(m_interval);
    intervalRow->addWidget(m_frequency);
    intervalRow->addStretch(1);
    return intervalRow;
}

QWidget *RepeatPickerView::buildWeekdayRow()
{
    m_weekdayRow = new QWidget(m_details);
    m_weekdayRow->setObjectName(QStringLiteral("repeatWeekdayRow"));
    auto *weekdayRow = new QHBoxLayout(m_weekdayRow);
    weekdayRow->setContentsMargins(0, 0, 0, 0);
    weekdayRow->setSpacing(4);
    auto *on = new ReadableLabel(L::Filter::on(), NamedColor::secondary(), m_weekdayRow);
    on->setFont(repeatPickerFont(12));
    weekdayRow->addWidget(on);
    for (RepeatWeekday day : repeatWeekdayAllCases()) {
        auto *button = new QToolButton(m_weekdayRow);
        button->setObjectName(QStringLiteral("repeatDay%1").arg(repeatWeekdayRawValue(day)));
        button->setAccessibleName(RepeatTexts::shortName(day));
        button->setToolTip(RepeatTexts::shortName(day));
        button->setText(RepeatTexts::singleLetter(day));
        button->setFont(repeatPickerFont(10, true));
        button->setFixedSize(22, 22);
        // A checkable button flips its own state before clicked is emitted, so pressing the chosen
        // day unchecks it for a moment; the refresh() inside edit() checks it again.
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Pressing the chosen day again keeps it chosen: the row sets a day,
        // it never clears one.
        connect(button, &QToolButton::clicked, this, [this, day] {
            edit([day](RepeatSettings &s) { s.weekday = day; });
        });
        m_dayButtons.append(button);
        weekdayRow->addWidget(button);
    }
    weekdayRow->addStretch(1);
    return m_weekdayRow;
}

QLayout *RepeatPickerView::buildFromRow()
{
    auto *fromRow = new QHBoxLayout;
    fromRow->setSpacing(8);
    auto *from = new ReadableLabel(L::Filter::from(), NamedColor::secondary(), m_details);
    from->setFont(repeatPickerFont(12));
    m_fromDate = new QComboBox(m_details);
    m_fromDate->setObjectName(QStringLiteral("repeatFromDate"));
    m_fromDate->setAccessibleName(L::Filter::from());
    m_fromDate->setMinimumWidth(140);
    for (RepeatFromDate fromDate : repeatFromDateAllCases())
        m_fromDate->addItem(RepeatTexts::displayName(fromDate), static_cast<int>(fromDate));
    fromRow->addWidget(from);
    fromRow->addWidget(m_fromDate);
    fromRow->addStretch(1);
    return fromRow;
}

void RepeatPickerView::connectFullControls()
{
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { edit([on](RepeatSettings &s) { s.enabled = on; }); });
    // With keyboard tracking at its default, valueChanged fires during typing: 12 can arrive as 1
    // and then 12, each a separate edit with its own settingsChanged.
    connect(m_interval, &QSpinBox::valueChanged, this,
            [this](int value) { edit([value](RepeatSettings &s) { s.interval = value; }); });
    connect(m_frequency, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means no selection; its empty data would turn into 0 and be stored as if the
        // user had picked the unit with that value.
        if (index < 0)
            return;
        const auto frequency = static_cast<RepeatFrequency>(m_frequency->itemData(index).toInt());
        edit([frequency](RepeatSettings &s) { s.frequency = frequency; });
    });
    connect(m_fromDate, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const auto fromDate = static_cast<RepeatFromDate>(m_fromDate->itemData(index).toInt());
        edit([fromDate](RepeatSettings &s) { s.fromDate = fromDate; });
    });
}

void RepeatPickerView::setSettings(const RepeatSettings &settings)
{
    m_settings = settings;
    refresh();
}

void RepeatPickerView::edit(const std::function<void(RepeatSettings &)> &change)
{
    // Controls set by refresh() emit the same signals as a user's edit. Without this check a
    // clamped interval would overwrite the larger stored one.
    if (m_refreshing)
        return;
    // The change is applied to a copy of the stored value, not to a value read back from the
    // controls, so fields the change leaves alone keep what they held, even an interval too large
    // for the spin box.
    RepeatSettings next = m_settings;
    change(next);
    const bool changed = !(next == m_settings);
    m_settings = next;
    // Runs even when nothing changed, to put back a control that altered its own look, such as the
    // chosen day's button. It also comes before the signal, so listeners find the new value both
    // in settings() and on screen.
    refresh();
    if (changed)
        Q_EMIT settingsChanged(m_settings);
}

void RepeatPickerView::refresh()
{
    m_refreshing = true;
    const bool on = m_settings.enabled;
    m_enabled->setChecked(on);
    const QColor symbolColor = on ? NamedColor::purple() : NamedColor::secondary();
    const int symbolSize = m_compact ? 12 : 14;
    m_symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("repeat"), symbolColor, symbolSize, devicePixelRatioF()));
    m_symbol->setProperty("symbolColor", symbolColor);

    if (m_compact) {
        m_compactText->setText(on ? RepeatTexts::summary(m_settings) : L::Filter::repeat());
        m_compactText->setFont(repeatPickerFont(on ? 11 : 12));
    } else {
        // The controls below are filled even while hidden, so they are current when repetition is
        // turned on again.
        m_details->setVisible(on);
        // The interval is an int in the spin box; larger stored values are
        // shown clamped but kept in the value until the user edits them.
        const qint64 clamped = std::clamp<qint64>(m_settings.interval, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max());
        // A stored 5000000000 shows as 2147483647, while m_settings keeps the 5000000000.
        m_interval->setValue(static_cast<int>(clamped));
        // Only an interval of exactly 1 takes the singular unit names; 2 takes the plural.
        // Changing an item's text leaves its data and the selection alone.
        const bool singular = m_settings.interval == 1;
        for (int i = 0; i < m_frequency->count(); ++i) {
            const auto frequency = static_cast<RepeatFrequency>(m_frequency->itemData(i).toInt());
            m_frequency->setItemText(i, singular ? RepeatTexts::displayName(frequency)
                                                 : RepeatTexts::pluralName(frequency));
        }
        // findData() gives -1 for a value not in the list, which leaves the box without a
        // selection.
        m_frequency->setCurrentIndex(m_frequency->findData(static_cast<int>(m_settings.frequency)));
        m_weekdayRow->setVisible(m_settings.frequency == RepeatFrequency::weekly);
        const QColor unselected = NamedColor::secondary();
        for (int i = 0; i < m_dayButtons.size(); ++i) {
            // A button's position is compared with the day's raw value, so repeatWeekdayAllCases()
            // must list the days in raw value order starting at 0. With no weekday set, no button
            // is marked.
            const bool selected = m_settings.weekday && repeatWeekdayRawValue(*m_settings.weekday) == i;
            QToolButton *button = m_dayButtons.at(i);
            button->setChecked(selected);
            // The chosen day gets solid purple with a text colour made for it; the others get the
            // secondary colour at alpha 38 of 255, about 15 percent, under the normal text colour.
            const QString background = selected ? NamedColor::purple().name()
                                                : QStringLiteral("rgba(%1,%2,%3,38)")
                                                      .arg(unselected.red())
                                                      .arg(unselected.green())
                                                      .arg(unselected.blue());
            const QString foreground =
                selected ? Contrast::textOn(NamedColor::purple()).name() : palette().color(QPalette::WindowText).name();
            button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 4px; }")
                                      .arg(background, foreground));
        }
        m_fromDate->setCurrentIndex(m_fromDate->findData(static_cast<int>(m_settings.fromDate)));
        const QString summary = RepeatTexts::summary(m_settings);
        m_summary->setText(summary);
        // An empty summary is hidden so that it takes no line or spacing in the layout.
        m_summary->setVisible(!summary.isEmpty());
    }
    m_refreshing = false;
    // paintEvent() draws the frame according to the enabled flag, so a changed value needs a
    // repaint of the picker itself, not just of its controls.
    update();
}

void RepeatPickerView::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_compact || !m_settings.enabled)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = NamedColor::purple();
    fill.setAlphaF(0.05);
    QColor stroke = NamedColor::purple();
    stroke.setAlphaF(0.2);
    QPainterPath path;
    // The half pixel inset centres the 1 pixel outline on the outermost pixels: at a width of 200
    // the path runs from 0.5 to 199.5 and the pen covers 0 to 200. On the edge itself, half of the
    // line would be cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
}

#include "moc_RepeatPickerView.cpp"
