#pragma once

#include <QByteArray>
#include <QList>

// One IMAP server response (a line with its literals inline, without the
// final CRLF) taken apart into values: atoms, strings (quoted or literal),
// NIL and parenthesised lists. An atom keeps a bracketed section whole, so
// `BODY[HEADER.FIELDS (SUBJECT)]` is one atom.
class ImapResponse
{
public:
    struct Value
    {
        enum class Type { Atom, String, Nil, List };
        Type type = Type::Atom;
        QByteArray text;     // atom or string
        QList<Value> items;  // list

        bool isList() const { return type == Type::List; }
        bool isText() const { return type == Type::Atom || type == Type::String; }
        // Atom comparison without regard to ASCII case.
        bool is(const char *atom) const;
        // The whole number of an atom; -1 when it is none.
        qint64 number() const;
    };

    explicit ImapResponse(const QByteArray &raw);

    const QList<Value> &values() const { return m_values; }
    // "*" for untagged responses, the tag otherwise.
    QByteArray tag() const;
    bool isUntagged() const { return tag() == "*"; }
    // The raw text after the tag (for status lines and messages).
    QByteArray text() const;

private:
    QByteArray m_raw;
    QList<Value> m_values;
};
