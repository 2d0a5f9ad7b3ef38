/*
 * Stacks a row (symbol, title, stretch, trailing controls) above a one-line divider with no gap
 * between them. Font and divider colour are set in restyle(), which runs at the end of the
 * constructor, once the title and divider exist, and again on each palette change so that the
 * header follows the theme.
 */
#include "kit/SheetHeader.h"

#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SheetHeader::SheetHeader(QWidget *symbol, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sheetHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(14, 12, 14, 12);
    m_row->setSpacing(8);
    if (symbol) {
        symbol->setParent(this);
        m_row->addWidget(symbol);
    }
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_row->addWidget(m_title);
    m_row->addStretch(1);
    outer->addLayout(m_row);
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("sheetHeaderDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    outer->addWidget(divider);
    restyle();
}

void SheetHeader::addTrailing(QWidget *widget)
{
    // Added after the stretch, so controls line up at the right edge in the order of the calls.
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void SheetHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The flag keeps a palette change that arrives during restyle() from starting it again.
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
}

void SheetHeader::restyle()
{
    m_restyling = true;
    m_title->setFont(TextStyle::headline());
    // The divider is found by its object name, so the name here must match the one set in the
    // constructor. A plain line frame is drawn in the WindowText colour.
    if (auto *divider = findChild<QFrame *>(QStringLiteral("sheetHeaderDivider"))) {
        QPalette line = divider->palette();
        line.setColor(QPalette::WindowText, ThemeAwareView::themeFor(this).divider());
        divider->setPalette(line);
    }
    m_restyling = false;
}
