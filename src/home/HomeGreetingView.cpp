/*
 * Shows the greeting above a coloured line on how many inboxes need attention. Everything is read
 * from the model and the clock once, in the constructor, and nothing is connected to later
 * changes, so fresh values need a new widget.
 */
#include "home/HomeGreetingView.h"

#include "home/HomeGreeting.h"
#include "home/HomeStyle.h"
#include "home/HomeViewModel.h"
#include "kit/NamedColor.h"
#include "base/L.h"

#include <QLabel>
#include <QVBoxLayout>

HomeGreetingView::HomeGreetingView(const HomeViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("homeGreeting"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(6);
    auto *greeting = new QLabel(HomeGreeting::now(), this);
    greeting->setObjectName(QStringLiteral("greeting"));
    greeting->setFont(HomeStyle::font(28, QFont::Bold));
    QPalette palette = greeting->palette();
    // The colour is taken from the parent when there is one, otherwise from this widget.
    palette.setColor(QPalette::WindowText, HomeStyle::primary(parent ? parent : this));
    greeting->setPalette(palette);
    layout->addWidget(greeting);

    const qint64 needing = model.snapshot().inboxesNeedingAttention();
    QString status;
    QColor color = NamedColor::orange();
    // Orange is the default, so only the all-clear case changes the colour; one inbox has its own
    // wording without a number.
    if (needing < 1) {
        status = L::text(QStringLiteral("home.allInboxesClear"));
        color = NamedColor::green();
    } else if (needing == 1) {
        status = L::text(QStringLiteral("home.oneInboxNeedsAttention"));
    } else {
        status = L::format(QStringLiteral("home.inboxesNeedAttention"), {needing});
    }
    m_status->setObjectName(QStringLiteral("inboxStatus"));
    m_status->setText(status);
    m_status->setFont(HomeStyle::font(14));
    // Reuses the greeting's palette copy; the greeting label keeps its own colour.
    palette.setColor(QPalette::WindowText, color);
    m_status->setPalette(palette);
    layout->addWidget(m_status);
}

#include "moc_HomeGreetingView.cpp"
