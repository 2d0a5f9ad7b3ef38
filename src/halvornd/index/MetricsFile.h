#pragma once

#include "halvornd/store/GtdModel.h"

#include <QJsonObject>
#include <QString>

// <cache>/gtd.json: the eleven integer counts Tarsel reads when the index
// cannot be opened, computed with the same arithmetic as its index reader.
class MetricsFile
{
public:
    static QJsonObject compute(const GtdModel &model, const QDateTime &now = QDateTime::currentDateTime());
    // One file's counts (kept in its snapshot, so a change re-counts one file).
    static FileSnapshot::Counts count(const FileSnapshot &file);
    // Compact JSON written to a temporary file in the same folder, then renamed.
    static bool write(const QString &path, const QJsonObject &metrics, QString *error = nullptr);
};
