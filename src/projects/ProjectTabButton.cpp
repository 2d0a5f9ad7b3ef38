#include "projects/ProjectTabButton.h"

#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
bool isOwnTabDrag(const QDropEvent *event)
{
    return event->source() && event->mimeData()->hasFormat(QLatin1String(ProjectTabButton::mimeType));
}
} // namespace

ProjectTabButton::ProjectTabButton(ProjectTab tab, DraggedTab *draggedTab, QWidget *parent)
    : QToolButton(parent)
    , m_tab(tab)
    , m_draggedTab(draggedTab)
{
    setObjectName(QStringLiteral("projectTab") + ProjectTabs::rawValue(tab));
    setText(ProjectTabs::title(tab));
    setAccessibleName(ProjectTabs::title(tab));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setFont(TextStyle::scaled(13));
    setMinimumHeight(30);
}

void ProjectTabButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

bool ProjectTabButton::acceptDrop()
{
    if (!m_draggedTab || !*m_draggedTab)
        return false;
    const ProjectTab source = **m_draggedTab;
    m_draggedTab->reset();
    if (source != m_tab)
        Q_EMIT moveRequested(source, m_tab);
    return true;
}

void ProjectTabButton::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void ProjectTabButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    setDown(false);
    *m_draggedTab = m_tab;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(mimeType), ProjectTabs::rawValue(m_tab).toUtf8());
    mime->setText(ProjectTabs::rawValue(m_tab));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void ProjectTabButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (isOwnTabDrag(event) && m_draggedTab && *m_draggedTab) {
        m_dragTarget = true;
        update();
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ProjectTabButton::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragTarget = false;
    update();
    QToolButton::dragLeaveEvent(event);
}

void ProjectTabButton::dropEvent(QDropEvent *event)
{
    m_dragTarget = false;
    update();
    if (isOwnTabDrag(event) && acceptDrop())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectTabButton::paintEvent(QPaintEvent *)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor orange = NamedColor::orange();
    if (m_selected) {
        QColor fill = orange;
        fill.setAlphaF(0.15);
        QColor border = orange;
        border.setAlphaF(0.3);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 6, 6);
    } else if (underMouse()) {
        QColor hover = theme.textSecondary();
        hover.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(r, 6, 6);
    }
    if (m_dragTarget) {
        p.setPen(QPen(orange, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    const QColor color = m_selected ? orange : theme.textSecondary();
    const QFont f = TextStyle::scaled(13, m_selected ? QFont::Medium : QFont::Normal);
    const QFontMetrics fm(f);
    const int glyph = 12;
    const int w = glyph + 4 + fm.horizontalAdvance(text());
    int x = (width() - w) / 2;
    p.drawPixmap(QRect(x, height() / 2 - glyph / 2, glyph, glyph),
                 SymbolIcon::pixmap(ProjectTabs::symbolName(m_tab), color, glyph, devicePixelRatioF()));
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(x + glyph + 4, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
