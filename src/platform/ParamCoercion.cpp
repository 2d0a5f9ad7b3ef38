/*
 * Turns one JSON value into a typed one by checking its kind first and converting after, with an
 * empty optional for a form it does not take. The functions keep no state and do not throw
 * refusals themselves. An absent member (an undefined value) matches none of the kinds tested, so
 * it too gives an empty optional.
 */
#include "platform/ParamCoercion.h"
#include "platform/FlagValue.h"

#include <QJsonArray>
#include <QVariant>
#include <QLocale>

#include <cmath>

namespace {

// Whole numbers below `limit` (9e15: those a double holds exactly).
std::optional<qint64> wholeNumber(double d, double limit = 9.0e15)
{
    // The finite test must come first, as infinity equals its own floor. 7.0 gives 7 and -3.0
    // gives -3, while 7.5 and NaN give none; the limit keeps the cast within 64 bits.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < limit)
        return qint64(d);
    return std::nullopt;
}

} // namespace

std::optional<QString> ParamCoercion::id(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The wider limit stays just under 2^63 (about 9.22e18), so large numeric ids still print
        // as plain digits.
        if (auto whole = wholeNumber(d, 9.2e18))
            return QString::number(*whole);
        // Fractions and larger numbers land here in their shortest exact form: 7.5 gives "7.5",
        // 1e19 gives "1e+19".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

std::optional<QString> ParamCoercion::text(const QJsonValue &value)
{
    if (value.isNull())
        return QString();
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

std::optional<bool> ParamCoercion::flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isNull())
        return false;
    // A number is none of the forms a flag takes ("1" and "0" are texts):
    // focus: 2 is refused, not read as true.
    if (value.isString()) {
        // A word in neither set falls through to none, so a misspelt flag is refused rather than
        // read as false.
        const QString word = value.toString();
        if (FlagValue::isTrue(word))
            return true;
        if (FlagValue::isFalse(word))
            return false;
    }
    return std::nullopt;
}

std::optional<QStringList> ParamCoercion::textList(const QJsonValue &value)
{
    if (value.isNull())
        return QStringList();
    if (value.isString())
        return QStringList{value.toString()};
    return exactTextList(value);
}

std::optional<QStringList> ParamCoercion::exactTextList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        // One item of another kind refuses the whole list; nothing is skipped or converted. An
        // empty array gives an empty list.
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

std::optional<qint64> ParamCoercion::integer(const QJsonValue &value)
{
    if (value.isDouble())
        return wholeNumber(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        // Parsed without going through a double, so "9007199254740993" is taken exactly although
        // the same JSON number is over the limit above. " 42 " gives 42; "", "7.5" and "1e3" fail.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<QString> ParamCoercion::exactText(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> ParamCoercion::exactFlag(const QJsonValue &value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<qint64> ParamCoercion::exactInteger(const QJsonValue &value)
{
    // A number written without fraction or exponent is kept as an integer.
    if (value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong)
        return value.toInteger();
    return std::nullopt;
}
