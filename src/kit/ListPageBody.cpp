/*
 * Builds a column with a failure line above a stack of three pages: busy indicator, list and empty
 * state. The stack shows one page at a time, and the show methods only switch between them. The
 * failure line is independent of the stack, so it can stand above any of the pages.
 */
#include "kit/ListPageBody.h"

#include "kit/BusyIndicator.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

ListPageBody::ListPageBody(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_notice = new QLabel(this);
    m_notice->setObjectName(name + QStringLiteral("Error"));
    m_notice->setWordWrap(true);
    // Keeps markup characters in a failure text, such as those in a file name, from being read as
    // rich text.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setContentsMargins(24, 8, 24, 0);
    m_notice->hide();
    layout->addWidget(m_notice);

    m_stack = new QStackedWidget(this);
    m_loading = new BusyIndicator(m_stack);
    // The first page added to a stack becomes its current one, so a new body starts out loading.
    m_stack->addWidget(m_loading);

    m_list = new QListView(m_stack);
    m_list->setObjectName(name + QStringLiteral("List"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the view is resized; the default mode would not.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the page's background show through. ListRowPaint::listBase() then passes over the
    // viewport and looks further up for the base colour.
    m_list->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_list);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(name + QStringLiteral("Empty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setSpacing(14);
    m_emptySymbol = new QLabel(m_empty);
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setObjectName(name + QStringLiteral("EmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setContentsMargins(16, 0, 16, 0);
    // Equal stretches above and below keep the three labels together at mid-height.
    empty->addStretch(1);
    empty->addWidget(m_emptySymbol);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyText);
    empty->addStretch(1);
    m_stack->addWidget(m_empty);
    // The stack takes the height the failure line leaves.
    layout->addWidget(m_stack, 1);
}

void ListPageBody::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

QString ListPageBody::noticeText() const
{
    // isVisible() is also false while a parent is hidden, so a notice set before the page is shown
    // reads as empty until then.
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void ListPageBody::showLoading()
{
    m_stack->setCurrentWidget(m_loading);
}

void ListPageBody::showList()
{
    m_stack->setCurrentWidget(m_list);
}

void ListPageBody::showEmpty()
{
    m_stack->setCurrentWidget(m_empty);
}

bool ListPageBody::showsEmpty() const
{
    return m_stack->currentWidget() == m_empty;
}
