#pragma once

#include <cstddef>
#include <utility>

// The number of members of a plain record (an aggregate: public members, no
// constructors), found at compile time as the most values its braces take.
// A function that fills a record member by member asserts the count it was
// written against, so a member added to the record fails to compile there
// until the function fills it.
class MemberCount
{
public:
    template<typename Record>
    static constexpr std::size_t of()
    {
        return from<Record, 0>();
    }

private:
    // Stands for a value of any member's type.
    struct AnyValue {
        template<typename T>
        operator T() const;
    };

    template<typename Record, std::size_t... I>
    static constexpr bool bracesTake(std::index_sequence<I...>)
    {
        return requires { Record{(void(I), AnyValue{})...}; };
    }

    template<typename Record, std::size_t N>
    static constexpr std::size_t from()
    {
        if constexpr (bracesTake<Record>(std::make_index_sequence<N + 1>()))
            return from<Record, N + 1>();
        else
            return N;
    }
};
