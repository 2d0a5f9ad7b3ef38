#pragma once

#include <QString>

#include <optional>

// The vim operators; the raw value is the operator's key.
enum class VimOperator { delete_, yank, change, indent, outdent, mark, goTo, fold };

// Inner or outer text object ("iw", "aw").
enum class VimTextObjectModifier { inner, outer };

QString vimOperatorRawValue(VimOperator op);
// The operator of a one-character key ("d", "y", "c", ">", "<", "m", "g",
// "z"); none for any other text.
std::optional<VimOperator> vimOperatorFromRawValue(const QString &rawValue);
