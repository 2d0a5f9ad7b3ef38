#pragma once

#include <QList>
#include <QString>

#include <optional>

// Where the universal window's search looks. Only tasks are searched: All,
// Tasks and Actions give the task hits, the others nothing.
enum class SearchScope { all, tasks, projects, areas, checklists, delegates, actions };

namespace SearchScopes {
const QList<SearchScope> &allCases();
// The scopes that have a button: All, Tasks, Projects, Areas.
QList<SearchScope> shownCases();
// The label, which is also the stored text value.
QString label(SearchScope scope);
// The label as the window shows it, in the user's language.
QString displayLabel(SearchScope scope);
QString symbol(SearchScope scope);
// Exact match of a label only.
std::optional<SearchScope> fromLabel(const QString &label);
} // namespace SearchScopes
