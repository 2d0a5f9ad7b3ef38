#include "data/sections/IndexRowReader.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace {

void readColumn(const SQLite::Column &value, std::optional<QString> &into)
{
    into = QString::fromUtf8(value.getText());
}

void readColumn(const SQLite::Column &value, std::optional<qint64> &into)
{
    into = value.getInt64();
}

// A flag is kept as a whole number: any but 0 is set.
void readColumn(const SQLite::Column &value, std::optional<bool> &into)
{
    into = value.getInt64() != 0;
}

template<typename T>
constexpr bool isColumnType = std::is_same_v<T, std::optional<QString>> || std::is_same_v<T, std::optional<qint64>>
    || std::is_same_v<T, std::optional<bool>>;

// Every member with a column is of a type a column is read into.
static_assert(std::apply([](auto... member) { return ((!member.column || isColumnType<typename decltype(member)::Value>) && ...); },
                         TaskRow::members()),
              "a column of TaskRow::members() is read into a text, a whole number or a flag");

} // namespace

TaskRow IndexRowReader::read(const SQLite::Statement &row)
{
    TaskRow r;
    const auto readMember = [&](auto member) {
        using Value = typename decltype(member)::Value;
        if constexpr (isColumnType<Value>) {
            if (!member.column)
                return;
            const SQLite::Column value = row.getColumn(member.column);   // throws for a column the row lacks
            if (!value.isNull())
                readColumn(value, r.*(member.field));
        }
    };
    std::apply([&](auto... member) { (readMember(member), ...); }, TaskRow::members());
    return r;
}
