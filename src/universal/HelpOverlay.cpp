/*
 * Shows a dimmed layer with a fixed-size panel of shortcuts in its centre. The constructor builds
 * the title row and the mode rows, which stay; setMode() throws away and rebuilds the rows under
 * the lower heading on each call. addRow() tags its labels with the "helpRole" property, and
 * restyle() finds them by it, so it must run after rows are added and again when the palette
 * changes. The close button and a press outside the panel only emit dismissed(); the overlay does
 * not hide itself.
 */
#include "universal/HelpOverlay.h"

#include "base/L.h"
#include "universal/UniversalStyle.h"
#include "universal/WindowMode.h"
#include "universal/WindowModeType.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Fixed, so the rows setMode() adds never resize the panel, and it needs centring again only when
// the overlay itself is resized.
constexpr int kPanelWidth = 500;
constexpr int kPanelHeight = 400;

QFrame *helpDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the foreground colour, so this role makes it follow the
    // palette.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// The panel paints its own rounded background.
class HelpPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The corners outside this path stay unpainted, which lets the dimmed backdrop show
        // through.
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, UniversalStyle::windowBackground(this));
    }
};
} // namespace

HelpOverlay::HelpOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helpOverlay"));
    m_panel = new HelpPanel(this);
    m_panel->setObjectName(QStringLiteral("helpPanel"));
    m_panel->setFixedSize(kPanelWidth, kPanelHeight);
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(20);
    // With no offset the blur spreads evenly on all sides. The panel owns the effect once it is
    // set.
    shadow->setOffset(0, 0);
    m_panel->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(L::UniversalWindow::keyboardShortcuts(), m_panel);
    m_title->setObjectName(QStringLiteral("helpTitle"));
    m_close = new QToolButton(m_panel);
    m_close->setObjectName(QStringLiteral("helpClose"));
    m_close->setAccessibleName(L::UniversalWindow::closeHelp());
    m_close->setToolTip(L::UniversalWindow::closeHelp());
    m_close->setAutoRaise(true);
    // Keeps a click or Tab from moving the keyboard focus to the button.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);
    column->addWidget(helpDivider(m_panel));

    m_modeRows = new QVBoxLayout;
    m_modeRows->setSpacing(8);
    m_modesHeading = new QLabel(L::UniversalWindow::modeSwitching(), m_panel);
    m_modesHeading->setObjectName(QStringLiteral("helpModesHeading"));
    m_modeRows->addWidget(m_modesHeading);
    for (WindowModeType mode : WindowModeTypes::allCases()) {
        // The shortcut is dereferenced directly, so a mode added to allCases() needs one. The 100
        // pixel name column is followed by stretch, which pushes the keys to the right edge.
        QLabel *key = addRow(m_modeRows, WindowModeTypes::displayName(mode),
                             L::UniversalWindow::ctrlKey(WindowModeTypes::keyboardShortcut(mode)->toUpper()), 100);
        key->setObjectName(QStringLiteral("helpModeKey-") + WindowModeTypes::rawValue(mode));
    }
    column->addLayout(m_modeRows);
    column->addWidget(helpDivider(m_panel));

    // The current mode's rows get a box and layout of their own, with the heading at index 0;
    // setMode() relies on that index when it clears them.
    m_bindingsBox = new QWidget(m_panel);
    m_bindingRows = new QVBoxLayout(m_bindingsBox);
    m_bindingRows->setContentsMargins(0, 0, 0, 0);
    m_bindingRows->setSpacing(8);
    m_bindingsHeading = new QLabel(m_bindingsBox);
    m_bindingsHeading->setObjectName(QStringLiteral("helpModeHeading"));
    m_bindingRows->addWidget(m_bindingsHeading);
    column->addWidget(m_bindingsBox);
    // Takes the spare height, so the rows stay packed at the top however few the mode has.
    column->addStretch(1);

    connect(m_close, &QToolButton::clicked, this, &HelpOverlay::dismissed);
    restyle();
}

// A positive nameWidth fixes the name column and puts the stretch after it; 0 lets the name itself
// take the free width. The key label is returned so that the caller can give it an object name.
QLabel *HelpOverlay::addRow(QVBoxLayout *section, const QString &name, const QString &key, int nameWidth)
{
    auto *row = new QHBoxLayout;
    auto *nameLabel = new QLabel(name, m_panel);
    nameLabel->setProperty("helpRole", QStringLiteral("name"));
    if (nameWidth > 0)
        nameLabel->setFixedWidth(nameWidth);
    auto *keyLabel = new QLabel(key, m_panel);
    keyLabel->setProperty("helpRole", QStringLiteral("key"));
    row->addWidget(nameLabel, nameWidth > 0 ? 0 : 1);
    row->addStretch(nameWidth > 0 ? 1 : 0);
    row->addWidget(keyLabel);
    section->addLayout(row);
    return keyLabel;
}

void HelpOverlay::setMode(WindowMode &mode)
{
    // Everything below the heading belongs to the previous mode.
    while (m_bindingRows->count() > 1) {
        // Index 1 each time, since the later items move up as one is taken and the heading stays
        // at 0.
        QLayoutItem *item = m_bindingRows->takeAt(1);
        if (QLayout *row = item->layout()) {
            // Deleting a layout does not delete the widgets it arranges, so the labels go first.
            // For a stretch item widget() is null, and deleting null does nothing.
            while (QLayoutItem *child = row->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        }
        delete item;
    }
    m_bindingsHeading->setText(L::UniversalWindow::modeHeading(mode.title()));
    int index = 0;
    for (const KeyBinding &binding : mode.keyBindings()) {
        QLabel *key = addRow(m_bindingRows, binding.action, binding.displayString(), 0);
        key->setObjectName(QStringLiteral("helpBindingKey-%1").arg(index++));
    }
    // The new labels have no font or colour of their own until this runs.
    restyle();
}

void HelpOverlay::restyle()
{
    const QColor secondary = UniversalStyle::secondary(this);
    const QColor primary = UniversalStyle::primary(this);
    m_title->setFont(UniversalStyle::font(20, QFont::DemiBold));
    UniversalStyle::setLabelColor(m_title, primary);
    // The symbol is drawn in a given colour, so it has to be made anew whenever the palette
    // changes.
    m_close->setIcon(QIcon(UniversalStyle::symbol(QStringLiteral("xmark.circle.fill"), secondary, 16, this)));
    for (QLabel *heading : {m_modesHeading, m_bindingsHeading}) {
        heading->setFont(UniversalStyle::font(13, QFont::DemiBold));
        UniversalStyle::setLabelColor(heading, primary);
    }
    // The search goes through nested children, so it reaches the rows inside the bindings box too.
    // The title and headings carry no role and keep what was set above.
    for (QLabel *label : m_panel->findChildren<QLabel *>()) {
        const QString role = label->property("helpRole").toString();
        if (role == QLatin1String("name")) {
            label->setFont(UniversalStyle::font(12));
            UniversalStyle::setLabelColor(label, primary);
        } else if (role == QLatin1String("key")) {
            label->setFont(UniversalStyle::monospaced(13));
            UniversalStyle::setLabelColor(label, secondary);
        }
    }
    m_panel->update();
}

void HelpOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at 77 of 255, about 30 percent, so the content below stays visible.
    painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

void HelpOverlay::mousePressEvent(QMouseEvent *event)
{
    // The panel's geometry and the event position are both in the overlay's coordinates. Presses
    // on the panel that its children leave unhandled arrive here too and must not close the help.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        Q_EMIT dismissed();
    // Accepting each press, inside or outside the panel, keeps it from passing on to the parent
    // widget.
    event->accept();
}

void HelpOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An overlay 900 wide puts the panel at x = 200. One narrower than the panel gives a negative
    // x, such as -50 for 400, so both sides are cut off equally.
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

void HelpOverlay::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Fonts, colours and the icon are set by hand and do not follow a new palette by themselves.
    // The null test covers a change that comes before the panel exists.
    if (event->type() == QEvent::PaletteChange && m_panel)
        restyle();
}

#include "moc_HelpOverlay.cpp"
