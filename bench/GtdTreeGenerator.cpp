/*
 * Builds an org-mode tree from one seeded generator and writes it file by file, counting files,
 * headings and bytes. The generator is passed by reference through the helpers, so adding or
 * dropping a draw anywhere shifts what comes after it. The running heading number doubles as the
 * ID, which keeps IDs unique over the whole tree.
 */
#include "GtdTreeGenerator.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

const char *const states[] = {"TODO", "NEXT", "NEXT", "WAITING", "SOMEDAY", "DONE", "TODO", "CANCELLED", "TODO", "NEXT"};
const char *const words[] = {"call", "write", "review", "plan", "buy", "fix", "email", "draft", "check", "book",
                             "report", "budget", "garden", "car", "tax", "invoice", "meeting", "notes", "trip", "house"};
const char *const areas[] = {"Areas/Personal", "Areas/Work", "Areas/Health", "Areas/Home", "Projects"};

QByteArray stamp(QRandomGenerator &rng, bool active)
{
    // A fixed base date instead of today keeps the output independent of the day it runs on;
    // offsets 0 to 729 span 2026-01-01 to 2027-12-31.
    const QDate d = QDate(2026, 1, 1).addDays(rng.bounded(730));
    const QByteArray day = d.toString(QStringLiteral("yyyy-MM-dd ddd")).toUtf8();
    return active ? "<" + day + ">" : "[" + day + " 10:00]";
}

QByteArray title(QRandomGenerator &rng, int n)
{
    return QByteArray(words[rng.bounded(20)]) + ' ' + words[rng.bounded(20)] + ' ' + QByteArray::number(n);
}

QByteArray entry(QRandomGenerator &rng, int level, const QByteArray &keyword, int n)
{
    QByteArray out = QByteArray(level, '*') + ' ' + keyword + ' ' + title(rng, n);
    if (rng.bounded(5) == 0)
        out += " :" + QByteArray(words[rng.bounded(20)]) + ":";
    out += '\n';
    // Org expects the planning line straight after the headline and the property drawer after
    // that, so the order of these appends matters. CLOSED, DEADLINE and SCHEDULED share one line,
    // with a space before an entry only if another precedes it.
    QByteArray planning;
    if (keyword == "DONE" || keyword == "CANCELLED")
        planning += "CLOSED: " + stamp(rng, false);
    if (rng.bounded(4) == 0)
        planning += QByteArray(planning.isEmpty() ? "" : " ") + "DEADLINE: " + stamp(rng, true);
    if (rng.bounded(3) == 0)
        planning += QByteArray(planning.isEmpty() ? "" : " ") + "SCHEDULED: " + stamp(rng, true);
    if (!planning.isEmpty())
        out += planning + '\n';
    out += ":PROPERTIES:\n:ID: bench-" + QByteArray::number(n) + "\n:CREATED: " + stamp(rng, false) + "\n";
    if (rng.bounded(3) == 0)
        out += ":Effort: 0:30\n";
    out += ":END:\n";
    if (rng.bounded(3) == 0)
        out += "Some notes about " + title(rng, n) + ".\nA second line of text.\n";
    return out;
}

} // namespace

GtdTreeGenerator::Result GtdTreeGenerator::generate(const QString &root, int headings, quint32 seed, int fileCount)
{
    QRandomGenerator rng(seed);
    Result result;
    QDir().mkpath(root);
    // Without a file count, 10,000 headings give 200 files; fewer than 50 would give 0, so the
    // inbox at least is written.
    const int files = std::max(1, fileCount > 0 ? fileCount : headings / 50);
    int n = 0;
    for (int f = 0; f < files; ++f) {
        QByteArray text;
        QString path;
        // A running total, so division loses no heading: 10 headings in 3 files stop at 3, 6 and
        // 10. The product has to fit in an int.
        const int target = (f + 1) * headings / files;
        if (f == 0) {
            path = root + QStringLiteral("/Inbox.org");
            while (n < target)
                text += entry(rng, 1, "TODO", n++);
        } else {
            const QString dir = QString::fromLatin1(areas[f % 5]);
            QDir().mkpath(root + QLatin1Char('/') + dir);
            path = root + QLatin1Char('/') + dir + QStringLiteral("/file-%1.org").arg(f);
            text += "#+TITLE: File " + QByteArray::number(f) + "\n";
            while (n < target) {
                text += entry(rng, 1, "PROJECT", n++);
                // A project gets nine tasks unless the file reaches its target first, which cuts
                // the last project short.
                for (int t = 0; t < 9 && n < target; ++t)
                    text += entry(rng, 2, states[rng.bounded(10)], n++);
            }
        }
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text);
            result.bytes += text.size();
            ++result.files;
        }
    }
    result.headings = n;
    return result;
}
