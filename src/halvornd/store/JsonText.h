#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

// Compact JSON appended straight to a buffer, byte for byte what
// QJsonDocument::toJson(QJsonDocument::Compact) writes for the same values:
// strings escaped the same way (\" \\ \b \f \n \r \t, other control
// characters and unpaired surrogates as \u00XX / \uXXXX with lower-case hex,
// everything else as UTF-8), integers in decimal. Callers write an object's
// members in QJsonObject's order: keys sorted by UTF-16 code units.
class JsonText
{
public:
    static void string(QByteArray &out, QStringView text);
    static void number(QByteArray &out, qint64 value) { out += QByteArray::number(value); }
    static void boolean(QByteArray &out, bool value) { out += value ? QByteArrayView("true") : QByteArrayView("false"); }
    static void null(QByteArray &out) { out += QByteArrayView("null"); }
    static void stringArray(QByteArray &out, const QStringList &list);
    // An object of text members as a QJsonObject built by inserting them in
    // this order holds them: sorted by key, a repeated key keeping its last value.
    static void stringObject(QByteArray &out, const QList<QPair<QString, QString>> &members);
};
