#include "kit/GTDActionMenuView.h"

#include "kit/ActionMenuController.h"
#include "kit/ActionMenuItem.h"
#include "kit/ActionMenuRows.h"
#include "kit/FontScaleManager.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal actionMenuRadius = 8;

} // namespace

GTDActionMenuView::GTDActionMenuView(ActionMenuController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("actionMenu"));
    setAccessibleName(QStringLiteral("action menu"));
    setFixedWidth(menuWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    rebuild();
}

QString GTDActionMenuView::headerTitle() const
{
    return m_header ? m_header->text() : QString();
}

void GTDActionMenuView::rebuild()
{
    // Later, not now: rebuild may run inside a row's own click.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    m_header = nullptr;
    m_selectedIndex = 0;
    if (!m_controller) {
        adjustSize();
        return;
    }

    ActionMenuController *c = m_controller;
    QString title;
    QList<ActionMenuEntry> entries;
    switch (c->menuType()) {
    case ActionMenuController::MenuType::task:
        if (c->currentTask() && c->taskCallbacks()) {
            title = c->currentTask()->title;
            entries = ActionMenuRows::task(*c->currentTask(), *c->taskCallbacks());
        }
        break;
    case ActionMenuController::MenuType::project:
        if (c->currentProject() && c->projectCallbacks()) {
            title = c->currentProject()->title;
            entries = ActionMenuRows::project(*c->currentProject(), *c->projectCallbacks());
        }
        break;
    case ActionMenuController::MenuType::area:
        if (c->currentArea() && c->areaCallbacks()) {
            title = c->currentArea()->name;
            entries = ActionMenuRows::area(*c->currentArea(), *c->areaCallbacks());
        }
        break;
    case ActionMenuController::MenuType::inbox:
        if (c->currentTask() && c->inboxCallbacks()) {
            title = c->currentTask()->title;
            entries = ActionMenuRows::inbox(*c->currentTask(), *c->inboxCallbacks());
        }
        break;
    }
    if (entries.isEmpty()) {
        setMinimumHeight(40);
        adjustSize();
        return;
    }
    setMinimumHeight(0);

    const Theme &theme = ThemeAwareView::themeFor(this);
    m_header = new QLabel(title, this);
    m_header->setObjectName(QStringLiteral("actionMenuHeader"));
    QFont headerFont = m_header->font();
    headerFont.setPixelSize(qRound(FontScaleManager::shared().scaled(11)));
    headerFont.setWeight(QFont::Medium);
    m_header->setFont(headerFont);
    m_header->setContentsMargins(12, 8, 12, 8);
    QPalette palette = m_header->palette();
    palette.setColor(QPalette::WindowText, theme.textSecondary());
    m_header->setPalette(palette);
    m_header->setText(QFontMetrics(headerFont).elidedText(title, Qt::ElideRight, menuWidth - 24));
    m_layout->addWidget(m_header);

    for (int index = 0; index < entries.size(); ++index) {
        auto *row = new ActionMenuItem(entries.at(index), index == m_selectedIndex, this);
        connect(row, &QAbstractButton::clicked, this, [this, action = entries.at(index).action] {
            if (m_controller)
                m_controller->setShowing(false);
            if (action)
                action();
        });
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    adjustSize();
}

void GTDActionMenuView::paintEvent(QPaintEvent *)
{
    // The panel's own surface, so it reads over the dimmed screen in either
    // theme; the header band is tinted with the secondary colour.
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), actionMenuRadius, actionMenuRadius);
    painter.setClipPath(outline);
    painter.fillRect(rect(), theme.backgroundSecondary());
    if (m_header) {
        QColor band = theme.textSecondary();
        band.setAlphaF(0.15f);
        painter.fillRect(m_header->geometry(), band);
    }
}

#include "moc_GTDActionMenuView.cpp"
