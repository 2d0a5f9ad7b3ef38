#include "halvornd/org/OrgSetupFile.h"

#include "orgtext/OrgVerbatimBlocks.h"
#include "platform/BoundedFileAccess.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>
#include <optional>


namespace {

constexpr int maxDepth = 8;
constexpr qint64 maxSetupFileSize = 4 * 1024 * 1024;

// Whether `bytes` hold `word`, which starts with "#+", in any case: only
// the places of its first character, found by memchr, are compared, never
// every byte of a large file (a search for the two-character mark itself
// looks at each byte several times over).
bool containsNoCase(const QByteArray &bytes, QByteArrayView word)
{
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    const char first = word.front();
    for (const char *at = begin; end - at >= word.size();) {
        at = static_cast<const char *>(std::memchr(at, first, size_t(end - at)));
        if (!at || end - at < word.size())
            return false;
        if (QByteArrayView(at, word.size()).compare(word, Qt::CaseInsensitive) == 0)
            return true;
        ++at;
    }
    return false;
}

// `#+KEY: value` of one line, or false.
bool keywordLine(QByteArrayView line, QByteArray *key, QByteArray *value)
{
    const QByteArray text = line.trimmed().toByteArray();
    if (!text.startsWith("#+"))
        return false;
    const qsizetype colon = text.indexOf(':');
    if (colon <= 2)
        return false;
    *key = text.mid(2, colon - 2).toUpper();
    if (key->contains(' ') || key->contains('\t'))
        return false;
    *value = text.mid(colon + 1).trimmed();
    return true;
}

// The file a SETUPFILE value names, seen from the folder `dir`; empty for a
// remote one.
QString resolve(QByteArray value, const QString &dir)
{
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    if (value.startsWith("file:"))
        value = value.mid(5);
    if (value.isEmpty() || value.contains("://"))
        return {};
    QString name = QFile::decodeName(value);
    if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
        name = QDir::homePath() + name.mid(1);
    return QDir::cleanPath(QDir(dir).absoluteFilePath(name));
}

// What was found of a setup file: its full path with every link followed
// (empty when it is missing) and its bytes, when it was read.
struct SetupFileLook
{
    QString canonical;
    QByteArray bytes;
    bool read = false;
};

// Looked at on a helper and waited for at most the bound: a setup file on a
// folder whose server stopped answering holds no scan and no request.
std::optional<SetupFileLook> lookAt(const QString &file, const QSet<QString> &seen)
{
    return BoundedFileAccess::run<SetupFileLook>(file, [seen](const QString &f) {
        SetupFileLook look;
        look.canonical = QFileInfo(f).canonicalFilePath();
        if (look.canonical.isEmpty() || seen.contains(look.canonical))
            return look;
        QFile file(look.canonical);
        if (file.size() <= maxSetupFileSize && RegularFile::open(file)) {
            look.bytes = file.readAll();
            look.read = true;
        }
        return look;
    });
}

void collect(const QString &path, const QByteArray &bytes, bool own, int depth, QSet<QString> &seen, OrgKeywords &out,
             QStringList *named, QString *unanswered)
{
    const QString dir = QFileInfo(path).absolutePath();
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        lines << QByteArrayView(bytes).sliced(start, end - start);
        start = end + 1;
    }
    // Keyword lines inside src, example and other verbatim blocks are text.
    const std::vector<bool> verbatim =
        OrgVerbatimBlocks::insideLines(lines.size(), [&lines](qsizetype i) { return lines[i]; });
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray key, value;
        if (!verbatim[size_t(i)] && keywordLine(lines[i], &key, &value)) {
            if (!own && (key == "TODO" || key == "SEQ_TODO" || key == "TYP_TODO")) {
                out.addFileLine(value);
            } else if (key == "SETUPFILE" && depth < maxDepth) {
                const QString file = resolve(value, dir);
                if (file.isEmpty())
                    continue;
                const std::optional<SetupFileLook> look = lookAt(file, seen);
                if (!look) {
                    if (named)
                        *named << file;
                    if (unanswered && unanswered->isEmpty())
                        *unanswered = file;
                    continue;
                }
                if (named)
                    *named << (look->canonical.isEmpty() ? file : look->canonical);
                if (!look->canonical.isEmpty() && !seen.contains(look->canonical)) {
                    seen.insert(look->canonical);
                    if (look->read)
                        collect(look->canonical, look->bytes, false, depth + 1, seen, out, named, unanswered);
                }
            }
        }
    }
}

} // namespace

OrgKeywords OrgSetupFile::keywordsFor(const QString &path, const QByteArray &bytes, const OrgKeywords &configured,
                                      QStringList *setupFiles, QString *unanswered)
{
    if (!containsNoCase(bytes, "#+SETUPFILE:"))
        return configured;
    OrgKeywords declared;
    QSet<QString> seen;
    // The file's own path with its links followed (a setup file naming it
    // back is not read again), looked at on a helper like the setup files:
    // a file whose folder stopped answering is told, not waited for.
    const std::optional<QString> self = BoundedFileAccess::run<QString>(
        path, [](const QString &p) { return QFileInfo(p).canonicalFilePath(); });
    if (!self) {
        if (unanswered && unanswered->isEmpty())
            *unanswered = path;
        return configured;
    }
    seen.insert(*self);
    collect(path, bytes, true, 0, seen, declared, setupFiles, unanswered);
    if (setupFiles)
        setupFiles->removeDuplicates();
    return declared.isDeclared() ? declared : configured;
}
