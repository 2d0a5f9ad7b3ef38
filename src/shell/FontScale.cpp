#include "shell/FontScale.h"

#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace {
const QString key = QStringLiteral("globalFontScale");

void store(double value)
{
    // Rounded to tenths so repeated steps land exactly on the bounds.
    Defaults::standard().setValue(key, std::round(value * 10.0) / 10.0);
}
} // namespace

double FontScale::scale()
{
    return Defaults::standard().number(key).value_or(1.0);
}

void FontScale::increase() { store(std::min(scale() + 0.1, 1.5)); }
void FontScale::decrease() { store(std::max(scale() - 0.1, 0.7)); }
void FontScale::reset() { store(1.0); }
