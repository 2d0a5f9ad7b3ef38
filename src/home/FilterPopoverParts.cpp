/*
 * Supplies the shared pieces of the filter popups and places the finished popup beside its button.
 * A caller makes the frame, fills its layout, connects the buttons it gets back, and only then
 * calls `showBelow`, which measures the content. Nothing here keeps state or connects a signal.
 */
#include "home/FilterPopoverParts.h"

#include "home/HomeStyle.h"
#include "kit/SymbolIcon.h"
#include "base/L.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

QFrame *FilterPopoverParts::makePopover(QWidget *owner, int width)
{
    auto *popover = new QFrame(owner, Qt::Popup);
    popover->setObjectName(QStringLiteral("filterPopover"));
    // The popup is deleted once closed, so a pointer held longer should be a QPointer, as in
    // CompactCalendarFilterBar.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setFixedWidth(width);
    auto *layout = new QVBoxLayout(popover);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 12, 12, 12);
    return popover;
}

void FilterPopoverParts::showBelow(QFrame *popover, QWidget *anchor)
{
    // The size must be settled first, as the placement below uses the width and height.
    popover->adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner `qMax` keeps the upper bound from falling below the lower one when the popup
        // is wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - popover->width())));
        // Without room below, the popup goes above the anchor. With the anchor's top at 1000, its
        // height 22 and the area's bottom at 1039, a popup 300 high would start at 1026 and end at
        // 1326, so it moves to 1000 - 300 - 4 = 696.
        if (at.y() + popover->height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - popover->height() - 4);
    }
    popover->move(at);
    popover->show();
}

QPushButton *FilterPopoverParts::addHeader(QVBoxLayout *layout, const QString &title)
{
    auto *row = new QHBoxLayout;
    // Made without a parent; adding the row to the popup's layout gives the label and button their
    // parent.
    auto *label = new QLabel(title);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    row->addWidget(label);
    row->addStretch(1);
    auto *reset = new QPushButton(L::text(QStringLiteral("common.reset")));
    reset->setObjectName(QStringLiteral("reset"));
    row->addWidget(reset);
    layout->addLayout(row);
    return reset;
}

QFrame *FilterPopoverParts::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,80);"));
    return line;
}

QLabel *FilterPopoverParts::caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, HomeStyle::secondary(parent));
    label->setPalette(palette);
    return label;
}

QList<FilterPopoverParts::TimeRow> FilterPopoverParts::timeRows()
{
    // The order matters: CompactCalendarFilterBar ties these rows to its range flags by index.
    return {{L::text(QStringLiteral("common.today")), QStringLiteral("calendar"), QStringLiteral("rangeToday")},
            {L::text(QStringLiteral("home.thisWeek")), QStringLiteral("calendar.badge.clock"), QStringLiteral("rangeWeek")},
            {L::text(QStringLiteral("home.thisMonth")), QStringLiteral("calendar.badge.plus"), QStringLiteral("rangeMonth")}};
}

QRadioButton *FilterPopoverParts::timeRow(const TimeRow &row, QWidget *parent)
{
    auto *radio = new QRadioButton(row.title, parent);
    radio->setObjectName(row.objectName);
    radio->setIcon(SymbolIcon::icon(row.symbol));
    // Otherwise Qt would group the sibling radios and refuse to untick the checked one by
    // `setChecked(false)`. The caller keeps the choice single itself.
    radio->setAutoExclusive(false);
    return radio;
}

QCheckBox *FilterPopoverParts::quickRow(const QString &title, const QString &symbol, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setIcon(SymbolIcon::icon(symbol));
    return box;
}

std::pair<QPushButton *, QPushButton *> FilterPopoverParts::addFooter(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(L::text(QStringLiteral("common.cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFlat(true);
    auto *apply = new QPushButton(L::text(QStringLiteral("common.apply")));
    apply->setObjectName(QStringLiteral("apply"));
    apply->setDefault(true);
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(apply);
    layout->addLayout(row);
    // Cancel comes first; both have the same type, so a swapped order would still compile in the
    // callers.
    return {cancel, apply};
}
