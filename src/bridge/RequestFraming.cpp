#include "bridge/RequestFraming.h"

bool RequestFraming::feed(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size && !m_complete; ++i) {
        const char c = data[i];
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            continue;
        }
        switch (c) {
        case '"': m_inString = true; m_sawValue = true; break;
        case '{': case '[': ++m_depth; m_sawValue = true; break;
        case '}': case ']':
            // A whole object or array has arrived: no need to wait for more.
            if (--m_depth == 0 && m_sawValue)
                m_complete = true;
            break;
        case '\n':
            if (m_sawValue && m_depth <= 0)
                m_complete = true;
            break;
        case ' ': case '\t': case '\r': break;
        default: m_sawValue = true; break;
        }
    }
    return m_complete;
}
