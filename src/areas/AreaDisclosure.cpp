/*
 * Moves the block by capping its maximum height. The cap is lifted when the animation finishes, so
 * the block can later grow with its content.
 */
#include "areas/AreaDisclosure.h"

#include <QWidget>

QPointer<QPropertyAnimation> AreaDisclosure::animate(QWidget *block, bool opening, std::function<void()> done)
{
    const int from = opening ? 0 : block->height();
    const int to = opening ? block->sizeHint().height() : 0;
    auto *animation = new QPropertyAnimation(block, "maximumHeight", block);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QObject::connect(animation, &QPropertyAnimation::finished, block, [block, done = std::move(done)] {
        block->setMaximumHeight(QWIDGETSIZE_MAX);
        if (done)
            done();
    });
    // Capped before it is shown, so an opening block does not flash at full height.
    block->setMaximumHeight(from);
    block->show();
    // The animation deletes itself once stopped, which turns the returned pointer null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}
