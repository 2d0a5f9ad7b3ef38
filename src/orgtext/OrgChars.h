#pragma once

// Byte classes of org text shared by the parser, the editor and the
// timestamp reader.
namespace OrgChars {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace OrgChars
