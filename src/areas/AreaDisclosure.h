#pragma once

#include <QPointer>
#include <QPropertyAnimation>

#include <functional>

class QWidget;

// Opens or closes a block under its header by animating the block's height
// over 0.2 s, easing in and out: from nothing to the height it asks for, or
// from its height to nothing. The block is shown while it moves; `done`
// runs when a closing or opening has finished (not when it was stopped).
class AreaDisclosure
{
public:
    static constexpr int milliseconds = 200;

    static QPointer<QPropertyAnimation> animate(QWidget *block, bool opening, std::function<void()> done = {});
};
