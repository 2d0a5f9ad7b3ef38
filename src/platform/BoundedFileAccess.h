#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Looks at files (stat, open, read) on helper threads and waits for
// each at most bound(), so that a file on a network folder whose server
// stopped answering holds no request, no scan and no stop. A helper that
// did not come back in time is left where it waits (the kernel holds it
// until the file system answers or the process ends) and is not given
// other work while it waits; meanwhile every file of that folder counts as
// not answering and is not looked at again (and where the look was at a
// folder itself, a path ending in '/', everything below that folder), so
// that one stalled folder costs the bound once, not once per file, folder
// and request. A file that is a link waits where it leads, not in its
// folder: only the link counts as not answering, not the local files
// beside it. Once the helper comes back, the folder
// answers again.
class BoundedFileAccess
{
public:
    // A few seconds: far longer than a local file or an answering network
    // folder takes, short enough that a request still answers in time.
    static std::chrono::milliseconds bound();

    // `look(path)` run on a helper thread: its result, or nothing when it
    // did not end within the bound, when the file's folder is not answering
    // or when the process is stopping.
    template <class R>
    static std::optional<R> run(const QString &path, std::function<R(const QString &)> look)
    {
        return runEach<R>(QStringList{path}, std::move(look)).front();
    }
    // The same for each path in turn, on one helper while they all answer
    // (a sweep's many stats cost one hand-over, not one each).
    template <class R>
    static std::vector<std::optional<R>> runEach(const QStringList &paths, std::function<R(const QString &)> look)
    {
        auto results = std::make_shared<std::vector<std::optional<R>>>(size_t(paths.size()));
        runAll(paths, [results, look = std::move(look)](qsizetype i, const QString &path) -> std::function<void()> {
            return [results, i, value = look(path)]() mutable { (*results)[size_t(i)] = std::move(value); };
        });
        return std::move(*results);
    }

    // How many batches of looks were handed to helpers so far (each costs
    // a thread's wake-up): what a caller reading many files weighs.
    static quint64 handOversMade();

    // Whether the file's folder answers: false while a look at a file in it
    // has not come back.
    static bool answers(const QString &path);
    // Why a file was not read: "not answering (…)".
    static QString notAnsweringReason();
    // Where a folder given up on and one answering again are told
    // (`warning` for the first); and whether the process is stopping, when
    // a caller stops waiting at once. Either may be null.
    static void setLog(std::function<void(bool warning, const QString &message)> log);
    static void setStopping(std::function<bool()> stopping);

private:
    // Calls `look(i, paths[i])` for each path on helpers; what it returns
    // stores the result, and is called only while the caller still waits
    // for it. `look` may outlive the call (a helper left waiting returns
    // into it later) and so holds what it uses.
    static void runAll(const QStringList &paths, std::function<std::function<void()>(qsizetype, const QString &)> look);
};
