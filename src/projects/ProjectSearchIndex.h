#pragma once

#include "data/ProjectItem.h"
#include "projects/ProjectListOrder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The projects sidebar's search, prepared once per load: each project's
// searched texts (title, area, description, outcome, tags, waiting-for and
// its tasks' titles) folded to ignore case and joined into one key, and
// the projects' order by title. A keystroke then looks for the folded query
// in each key, and only in the projects the previous query kept when the
// new one extends it (a text that holds the longer query holds the
// shorter one too).
class ProjectSearchIndex
{
public:
    ProjectSearchIndex() = default;
    ProjectSearchIndex(const QList<ProjectItem> &projects, const QHash<QString, QString> &taskTitles);

    // Case folded code point by code point, as a case-ignoring QString
    // comparison folds each character.
    static QString fold(const QString &text);

    // The indexes of the projects that pass the filter, in list order. With
    // `within`, only those projects are looked at: the caller knows the
    // others cannot pass.
    QList<qsizetype> matching(const QList<ProjectItem> &projects, const ProjectListOrder::Filter &filter,
                              const QList<qsizetype> *within = nullptr) const;
    // Project indexes by title (localized order, stable).
    const QList<qsizetype> &titleOrder() const { return m_titleOrder; }
    qsizetype size() const { return m_keys.size(); }

private:
    QHash<QString, QString> m_taskTitles;
    QStringList m_keys;
    std::vector<bool> m_reminder; // the project is a mirrored reminder list
    QList<qsizetype> m_titleOrder;
};
