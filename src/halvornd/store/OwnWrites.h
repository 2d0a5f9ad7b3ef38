#pragma once

#include <QHash>
#include <QString>

// The files halvornd is writing itself right now, and what the refreshes of
// the store that left them alone meanwhile skipped. Used under the store's
// lock; writes run one at a time (the writer lock).
class OwnWrites
{
public:
    // Why a refresh skipped a file being written.
    enum class Skipped {
        Report, // a report of the watcher
        Sweep   // a sweep's look at every file
    };

    void begin(const QString &path) { m_files.insert(path, Marks{}); }
    // Whether `path` is being written; then records that a refresh skipped it.
    bool skip(const QString &path, Skipped why);
    // Ends the write of `path` (`written`: the store took its new bytes);
    // whether the file is to be looked at again, as a report of it.
    bool end(const QString &path, bool written);

private:
    struct Marks
    {
        bool reported = false;
        bool swept = false;
    };
    QHash<QString, Marks> m_files;
};
