/*
 * Builds a column of titled groups of theme samples and keeps their colours current. The
 * constructor creates the widgets once; applyColors then recolours the labels and dividers it has
 * kept pointers to, first at the end of construction and again on each palette change. Swatches
 * and state and status samples are instead handed a colour role, a pointer to a Theme getter,
 * rather than a fixed colour. The rounded background is painted by the widget itself.
 */
#include "kit/ThemePreview.h"

#include "base/L.h"
#include "kit/ColorSwatch.h"
#include "kit/FontScaleManager.h"
#include "kit/StatePreview.h"
#include "kit/StatusPreview.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeSampleTaskRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The row has no parent yet; it gets one when it is added to another layout.
QHBoxLayout *previewRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

ThemePreview::ThemePreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themePreview"));
    setAccessibleName(L::Appearance::preview());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(16);

    auto addGroup = [&](const QString &title, QLayout *content) {
        // The titles collected so far tell whether this is the first group: five groups get four
        // dividers, none above the first. The check must therefore come before addGroupTitle,
        // which appends to the list.
        if (!m_groupTitles.isEmpty()) {
            auto *divider = new QWidget(this);
            divider->setFixedHeight(1);
            // A plain QWidget draws nothing of its own; with this set it fills itself with its
            // palette's Window colour, which applyColors sets to the divider colour.
            divider->setAutoFillBackground(true);
            m_dividers.append(divider);
            stack->addWidget(divider);
        }
        auto *group = new QVBoxLayout;
        group->setSpacing(8);
        group->addWidget(addGroupTitle(title));
        group->addLayout(content);
        stack->addLayout(group);
    };

    using namespace L::Appearance;
    QHBoxLayout *backgroundRow = previewRow(8);
    backgroundRow->addWidget(new ColorSwatch(&Theme::background, primary(), this));
    backgroundRow->addWidget(new ColorSwatch(&Theme::backgroundSecondary, secondary(), this));
    backgroundRow->addWidget(new ColorSwatch(&Theme::backgroundTertiary, tertiary(), this));
    addGroup(backgrounds(), backgroundRow);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_primaryText = new QLabel(primaryText(), this);
    m_secondaryText = new QLabel(secondaryText(), this);
    m_tertiaryText = new QLabel(tertiaryText(), this);
    for (QLabel *label : {m_primaryText, m_secondaryText, m_tertiaryText}) {
        // These fonts have a fixed pixel size and do not follow the font scale.
        label->setFont(TextStyle::body());
        texts->addWidget(label);
    }
    addGroup(textColors(), texts);

    auto *states = new QVBoxLayout;
    states->setSpacing(8);
    QHBoxLayout *firstStates = previewRow(12);
    firstStates->addWidget(new StatePreview(&Theme::gtdNext, L::State::next(), QStringLiteral("bolt.circle"), this));
    firstStates->addWidget(new StatePreview(&Theme::gtdTodo, L::State::todo(), QStringLiteral("circle"), this));
    firstStates->addWidget(new StatePreview(&Theme::gtdWaiting, L::State::waiting(), QStringLiteral("clock"), this));
    QHBoxLayout *secondStates = previewRow(12);
    secondStates->addWidget(new StatePreview(&Theme::gtdSomeday, L::State::someday(), QStringLiteral("cloud"), this));
    secondStates->addWidget(
        new StatePreview(&Theme::gtdDone, L::State::done(), QStringLiteral("checkmark.circle"), this));
    secondStates->addWidget(new StatePreview(&Theme::gtdProject, L::State::project(), QStringLiteral("folder"), this));
    states->addLayout(firstStates);
    states->addLayout(secondStates);
    addGroup(gtdStates(), states);

    QHBoxLayout *statuses = previewRow(12);
    statuses->addWidget(new StatusPreview(&Theme::statusOverdue, overdue(), this));
    statuses->addWidget(new StatusPreview(&Theme::statusDueToday, dueToday(), this));
    statuses->addWidget(new StatusPreview(&Theme::statusDueSoon, dueSoon(), this));
    statuses->addWidget(new StatusPreview(&Theme::statusFocus, focus(), this));
    addGroup(statusIndicators(), statuses);

    auto *sample = new QVBoxLayout;
    sample->addWidget(new ThemeSampleTaskRow(this));
    addGroup(sampleTask(), sample);
    // Must come after the groups are built, since it dereferences the three text labels. A preview
    // not yet inside a ThemeAwareView gets the application's theme here.
    applyColors();
    // A scale change need not alter any palette, so changeEvent cannot be relied on for it. Every
    // descendant is asked for its size again and repainted. With this as the context object, the
    // connection ends when the preview is destroyed.
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, [this] {
        for (QWidget *child : findChildren<QWidget *>()) {
            child->updateGeometry();
            child->update();
        }
    });
}

QLabel *ThemePreview::addGroupTitle(const QString &title)
{
    auto *label = new QLabel(title, this);
    label->setFont(TextStyle::caption());
    m_groupTitles.append(label);
    return label;
}

void ThemePreview::applyColors()
{
    // Looked up on every call and not kept, because the enclosing view, and with it the theme, can
    // differ from the one found during construction.
    const Theme &theme = ThemeAwareView::themeFor(this);
    auto paintText = [](QLabel *label, const QColor &color) {
        // Starts from the label's own palette so that only the text colour changes. A colour set
        // this way no longer follows the parent's palette, which is why it has to be set again for
        // each theme.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    for (QLabel *title : m_groupTitles)
        paintText(title, theme.textSecondary());
    paintText(m_primaryText, theme.text());
    paintText(m_secondaryText, theme.textSecondary());
    paintText(m_tertiaryText, theme.textTertiary());
    for (QWidget *divider : m_dividers) {
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, theme.divider());
        divider->setPalette(palette);
    }
    // The background is read from the theme in paintEvent, so it changes only with a repaint.
    update();
}

void ThemePreview::changeEvent(QEvent *event)
{
    // ThemeAwareView sets its new palette after the manager has switched themes, and the change
    // reaches this widget by inheritance, so themeFor already returns the new theme here.
    // Recolouring the children sends the event to them, not back to this widget.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void ThemePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The four corners outside the 8-pixel rounding are left unpainted and show what lies behind
    // the preview.
    outline.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(outline, ThemeAwareView::themeFor(this).background());
}

#include "moc_ThemePreview.cpp"
