/*
 * Turns one raw server response into a tree of values by recursive descent. The constructor copies
 * the bytes and runs Parser over them once; values() and value() call each other for nested lists,
 * sharing a single read position. Malformed input raises no error: what can be read is kept, so
 * callers must check the types and counts they expect. The tag and text are cut from the raw bytes
 * on request, independently of the parsed values.
 */
#include "halvornd/mail/ImapResponse.h"

namespace {

class Parser
{
public:
    explicit Parser(const QByteArray &raw) : m_raw(raw) {}

    // Reads values up to the end of input or, with inList, up to the ')' that closes the current
    // list. A list cut off by the end of input is returned with what it has.
    QList<ImapResponse::Value> values(bool inList)
    {
        QList<ImapResponse::Value> out;
        for (;;) {
            skipSpaces();
            if (m_pos >= m_raw.size())
                return out;
            const char c = m_raw.at(m_pos);
            if (c == ')') {
                ++m_pos;
                if (inList)
                    return out;
                continue; // stray: ignore
            }
            out.append(value());
        }
    }

private:
    void skipSpaces()
    {
        while (m_pos < m_raw.size() && (m_raw.at(m_pos) == ' ' || m_raw.at(m_pos) == '\r' || m_raw.at(m_pos) == '\n'))
            ++m_pos;
    }

    ImapResponse::Value value()
    {
        ImapResponse::Value v;
        const char c = m_raw.at(m_pos);
        if (c == '(') {
            ++m_pos;
            v.type = ImapResponse::Value::Type::List;
            v.items = values(true);
        } else if (c == '"') {
            v.type = ImapResponse::Value::Type::String;
            ++m_pos;
            while (m_pos < m_raw.size() && m_raw.at(m_pos) != '"') {
                // A backslash makes the next character literal, so \" does not end the string.
                if (m_raw.at(m_pos) == '\\' && m_pos + 1 < m_raw.size())
                    ++m_pos;
                v.text += m_raw.at(m_pos++);
            }
            // Without a closing quote this steps one past the end, which is why values() tests
            // with >= and not ==.
            ++m_pos; // closing quote
        } else if (c == '{' && literal(&v)) {
            // read by literal()
        } else {
            atom(&v);
        }
        return v;
    }

    // {N} or {N+}, CRLF, then N bytes.
    bool literal(ImapResponse::Value *v)
    {
        // On false the position is unchanged, so value() can read the same bytes again as an atom.
        const qsizetype close = m_raw.indexOf('}', m_pos);
        if (close < 0)
            return false;
        QByteArray digits = m_raw.mid(m_pos + 1, close - m_pos - 1);
        if (digits.endsWith('+'))
            digits.chop(1);
        bool ok = false;
        const qint64 length = digits.toLongLong(&ok);
        if (!ok || length < 0 || m_raw.mid(close + 1, 2) != "\r\n")
            return false;
        // Skips '}', CR and LF. In "{5}\r\nhello" the brace is at 2, so the data starts at 5.
        const qsizetype start = close + 3;
        v->type = ImapResponse::Value::Type::String;
        v->text = m_raw.mid(start, qsizetype(length));
        m_pos = std::min<qsizetype>(m_raw.size(), start + qsizetype(length));
        return true;
    }

    void atom(ImapResponse::Value *v)
    {
        // Spaces and parentheses end an atom only outside brackets.
        int brackets = 0;
        const qsizetype start = m_pos;
        while (m_pos < m_raw.size()) {
            const char c = m_raw.at(m_pos);
            if (c == '[')
                ++brackets;
            else if (c == ']' && brackets > 0)
                --brackets;
            else if (brackets == 0 && (c == ' ' || c == '(' || c == ')' || c == '\r' || c == '\n'))
                break;
            ++m_pos;
        }
        if (m_pos == start) // a lone special character: take it as an atom
            ++m_pos;
        v->text = m_raw.mid(start, m_pos - start);
        // Only a bare NIL becomes Nil; a quoted "NIL" is read in value() and stays a String.
        v->type = v->text.compare("NIL", Qt::CaseInsensitive) == 0 ? ImapResponse::Value::Type::Nil
                                                                    : ImapResponse::Value::Type::Atom;
    }

    const QByteArray &m_raw;
    qsizetype m_pos = 0;
};

} // namespace

bool ImapResponse::Value::is(const char *atom) const
{
    return type == Type::Atom && text.compare(atom, Qt::CaseInsensitive) == 0;
}

qint64 ImapResponse::Value::number() const
{
    // A quoted "42" is a String and gives -1, as do negative and overflowing atoms.
    if (type != Type::Atom)
        return -1;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

ImapResponse::ImapResponse(const QByteArray &raw)
    : m_raw(raw)
{
    m_values = Parser(m_raw).values(false);
}

QByteArray ImapResponse::tag() const
{
    // "* 3 EXISTS" splits into "*" and "3 EXISTS"; without a space the whole response is the tag
    // and text() is empty.
    const qsizetype space = m_raw.indexOf(' ');
    return space < 0 ? m_raw : m_raw.left(space);
}

QByteArray ImapResponse::text() const
{
    const qsizetype space = m_raw.indexOf(' ');
    return space < 0 ? QByteArray() : m_raw.mid(space + 1);
}
