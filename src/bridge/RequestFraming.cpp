#include "bridge/RequestFraming.h"

bool RequestFraming::isComplete(const QByteArray &soFar)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool sawValue = false;
    for (const char c : soFar) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; sawValue = true; break;
        case '{': case '[': ++depth; sawValue = true; break;
        case '}': case ']':
            // A whole object or array has arrived: no need to wait for more.
            if (--depth == 0 && sawValue)
                return true;
            break;
        case '\n':
            if (sawValue && depth <= 0)
                return true;
            break;
        case ' ': case '\t': case '\r': break;
        default: sawValue = true; break;
        }
    }
    return false;
}
