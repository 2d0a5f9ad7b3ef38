/*
 * Maps a reference type to its symbol, colour and menu title, and lists the types in the order the
 * type menu shows them. The switches have no default branch, so a compiler can warn when a new
 * enum value lacks a case. Such a value also needs an entry in allTypes(), or the menu will not
 * offer it.
 */
#include "references/ReferenceTypeStyle.h"

#include "base/L.h"
#include "kit/NamedColor.h"

QString ReferenceTypeStyle::symbol(GTDReferenceType type)
{
    switch (type) {
    case GTDReferenceType::file: return QStringLiteral("doc.fill");
    case GTDReferenceType::url: return QStringLiteral("link");
    case GTDReferenceType::note: return QStringLiteral("note.text");
    case GTDReferenceType::email: return QStringLiteral("envelope.fill");
    case GTDReferenceType::event: return QStringLiteral("calendar");
    }
    // Reached by a value outside the enum, for example a bad cast from int; it is drawn like a
    // file.
    return QStringLiteral("doc.fill");
}

QColor ReferenceTypeStyle::color(GTDReferenceType type)
{
    switch (type) {
    case GTDReferenceType::file: return NamedColor::blue();
    case GTDReferenceType::url: return NamedColor::green();
    case GTDReferenceType::note: return NamedColor::yellow();
    case GTDReferenceType::email: return NamedColor::orange();
    case GTDReferenceType::event: return NamedColor::purple();
    }
    return NamedColor::blue();
}

QString ReferenceTypeStyle::menuTitle(GTDReferenceType type)
{
    switch (type) {
    case GTDReferenceType::file: return L::References::typeFile();
    case GTDReferenceType::url: return L::References::typeUrl();
    case GTDReferenceType::note: return L::References::typeNote();
    case GTDReferenceType::email: return L::References::typeEmail();
    case GTDReferenceType::event: return L::References::typeEvent();
    }
    // An unknown type gets an empty title, unlike the symbol and colour, which fall back to the
    // file's.
    return {};
}

QString ReferenceTypeStyle::menuSymbol(GTDReferenceType type)
{
    return symbol(type);
}

const QList<GTDReferenceType> &ReferenceTypeStyle::allTypes()
{
    // Built once on first use and shared, so callers may keep the reference.
    static const QList<GTDReferenceType> types{GTDReferenceType::file, GTDReferenceType::url, GTDReferenceType::note,
                                               GTDReferenceType::email, GTDReferenceType::event};
    return types;
}
