#include "platform/DescriptorBudget.h"

#include <algorithm>
#include <limits>

long DescriptorBudget::margin(long limit)
{
    return std::clamp(limit / 8, 16L, 128L);
}

size_t DescriptorBudget::connections(long limit, long held, int workers, int perRequest)
{
    if (limit < 0)
        return std::numeric_limits<size_t>::max();
    if (held < 0) // not counted: what the program opens usually stays below a quarter
        held = std::clamp(limit / 4, 48L, 256L);
    const long work = long(std::max(1, workers)) * std::max(0, perRequest);
    // A limit too low for all of that still serves one connection at a time.
    return size_t(std::max(1L, limit - held - margin(limit) - work));
}
