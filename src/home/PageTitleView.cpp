/*
 * Stacks an optional symbol, a title and an optional description in the middle of the page, all
 * fixed at construction.
 */
#include "home/PageTitleView.h"

#include "home/HomeStyle.h"

#include <QLabel>
#include <QVBoxLayout>

PageTitleView::PageTitleView(const QString &title, const QString &symbol, const QString &description, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // This stretch and its equal at the end centre the content vertically.
    layout->addStretch(1);
    if (!symbol.isEmpty()) {
        auto *icon = new QLabel(this);
        // The secondary colour is taken once, here, as the pixmap is not drawn again later.
        icon->setPixmap(HomeStyle::symbol(symbol, HomeStyle::secondary(this), 40, this));
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
    }
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(HomeStyle::font(24, QFont::DemiBold));
    layout->addWidget(label);
    if (!description.isEmpty()) {
        auto *text = new QLabel(description, this);
        text->setAlignment(Qt::AlignCenter);
        // palette() gives a read-only reference, so a copy is changed and set back.
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, HomeStyle::secondary(this));
        text->setPalette(palette);
        layout->addWidget(text);
    }
    layout->addStretch(1);
}

#include "moc_PageTitleView.cpp"
