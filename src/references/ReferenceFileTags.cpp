/*
 * Looks up the lower-cased extension in a fixed table, row by row, and returns the tag of the
 * first row that holds it as a one-entry list, or an empty list.
 */
#include "references/ReferenceFileTags.h"

#include <array>

namespace {
// The array size is that of the longest row, "code", which fills all 17 places and so has no null
// at its end. Shorter rows are padded with nulls. An 18th extension in a row needs a larger size.
struct ExtensionTagRow {
    const char *tag;
    std::array<const char *, 17> extensions;
};

// A row's list ends at its first null entry.
const ExtensionTagRow extensionTagRows[] = {
    {"pdf", {"pdf"}},
    {"document", {"doc", "docx", "odt", "rtf", "txt", "md"}},
    {"pages", {"pages"}},
    {"spreadsheet", {"xls", "xlsx", "csv", "ods"}},
    {"numbers", {"numbers"}},
    {"presentation", {"ppt", "pptx", "odp"}},
    {"keynote", {"keynote", "key"}},
    {"image", {"jpg", "jpeg", "png", "gif", "webp", "heic", "tiff", "bmp", "svg"}},
    {"audio", {"mp3", "wav", "aac", "m4a", "flac"}},
    {"video", {"mp4", "mov", "avi", "mkv", "m4v"}},
    {"archive", {"zip", "tar", "gz", "rar", "7z"}},
    {"code", {"swift", "py", "js", "ts", "go", "rs", "java", "c", "cpp", "h", "lua", "json", "yaml", "yml", "xml",
              "html", "css"}},
};
} // namespace

QStringList ReferenceFileTags::forExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    if (lower.isEmpty())
        return {};
    for (const ExtensionTagRow &row : extensionTagRows) {
        for (const char *ext : row.extensions) {
            if (!ext)
                break;
            // The whole extension must match, without a dot: "PDF" gives "pdf", but ".pdf" gives
            // nothing.
            if (lower == QLatin1String(ext))
                return {QString::fromLatin1(row.tag)};
        }
    }
    return {};
}
