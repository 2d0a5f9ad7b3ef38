#pragma once

#include <QByteArrayView>

// Looks at JSON text by its shape alone (strings, nesting), decoding and
// allocating nothing: for questions about a request that must be answered
// before it is parsed, such as whether a member is far too long to accept,
// where parsing would first copy the member several times over, or whether
// a request of megabytes has all arrived.
class JsonSkim
{
public:
    // The length in bytes, as written between its quotes, of the text value
    // of the member `key` of the object `json` holds (white space around it
    // allowed); the first such member counts. -1 when `json` is not an
    // object, has no such member (a key written with escapes is not
    // recognised), the member is not text, or the text ends first: the
    // caller then parses as usual.
    static qsizetype memberTextBytes(QByteArrayView json, QByteArrayView key);
    // Whether `json` is one object or array that closes, with nothing but
    // white space around it; whether what it holds is valid JSON is not
    // looked at.
    static bool closesOneContainer(QByteArrayView json);
};
