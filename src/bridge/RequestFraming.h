#pragma once

#include <QByteArray>
#include <QtGlobal>

// Where a request on the bridge's socket ends: when the top-level object or
// array closes (outside strings), or at a line feed that follows a whole
// JSON value, so that a request written over several lines or in several
// segments is read whole and a request without a line feed is answered
// without waiting for the end of the stream. End of stream ends any request.
// The scan is incremental: one RequestFraming per connection is fed each
// chunk once, so a request that arrives in many pieces is looked at byte by
// byte only once.
class RequestFraming
{
public:
    // Takes the next bytes of the request; true once it is whole.
    bool feed(const char *data, qsizetype size);

private:
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_sawValue = false;
    bool m_complete = false;
};
