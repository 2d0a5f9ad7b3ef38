#pragma once

#include <QByteArray>

// Where a request on the bridge's socket ends: when the top-level object or
// array closes (outside strings), or at a line feed that follows a whole
// JSON value, so that a request written over several lines or in several
// segments is read whole and a request without a line feed is answered
// without waiting for the end of the stream. End of stream ends any request.
class RequestFraming
{
public:
    static bool isComplete(const QByteArray &soFar);
};
