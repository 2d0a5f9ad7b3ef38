#pragma once

#include <QByteArrayView>

#include <functional>
#include <vector>

// The lines org reads as raw text: the contents of src, example, export,
// comment and verse blocks. A `#+TODO:` or `#+FILETAGS:` line there is text
// (a code sample, say), not a setting of the file. A block runs from its
// `#+begin_<type>` line to the first `#+end_<type>` line of the same type,
// in any letter case; one that finds no end before the next heading is no
// block, as a heading always ends what came before it. A LaTeX environment
// is raw text too, whatever its name: from a line that starts
// `\begin{NAME}` to the first line that ends `\end{NAME}` (the same line
// included), under the same rule for a missing end. Quote, center, dynamic
// and other blocks hold ordinary org, whose keyword lines count.
class OrgVerbatimBlocks
{
public:
    using LineAt = std::function<QByteArrayView(qsizetype)>;

    // One flag a line: true for a line inside such a block (not its begin
    // or end line) or such an environment (its begin and end lines too). Every line is read a bounded number of times, however
    // many blocks go unended.
    static std::vector<bool> insideLines(qsizetype count, const LineAt &line);
};
