#pragma once

#include <QByteArray>

// Where a request on the bridge's socket ends: at a line feed that follows a
// whole JSON value (outside strings, with every bracket closed), so that a
// request written over several lines or in several segments is read whole.
// End of stream ends any request as well.
class RequestFraming
{
public:
    static bool isComplete(const QByteArray &soFar);
};
