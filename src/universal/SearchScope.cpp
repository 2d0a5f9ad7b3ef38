/*
 * Turns search scopes into texts and symbols, and a text back into a scope. Two kinds of text are
 * kept apart: label() is fixed English and can be read back with fromLabel(), while displayLabel()
 * takes its text from the window's string table and is for showing. A new scope needs an entry in
 * allCases() and in each of the three switches.
 */
#include "universal/SearchScope.h"

#include "base/L.h"

namespace SearchScopes {

const QList<SearchScope> &allCases()
{
    // Built on the first call and kept until the program ends, which is what makes returning a
    // reference valid.
    static const QList<SearchScope> cases = {SearchScope::all,        SearchScope::tasks,     SearchScope::projects,
                                             SearchScope::areas,      SearchScope::checklists, SearchScope::delegates,
                                             SearchScope::actions};
    return cases;
}

QList<SearchScope> shownCases()
{
    return {SearchScope::all, SearchScope::tasks, SearchScope::projects, SearchScope::areas};
}

QString label(SearchScope scope)
{
    switch (scope) {
    case SearchScope::all: return QStringLiteral("All");
    case SearchScope::tasks: return QStringLiteral("Tasks");
    case SearchScope::projects: return QStringLiteral("Projects");
    case SearchScope::areas: return QStringLiteral("Areas");
    case SearchScope::checklists: return QStringLiteral("Checklists");
    case SearchScope::delegates: return QStringLiteral("Delegates");
    case SearchScope::actions: return QStringLiteral("Actions");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when an enumerator is left out.
    return QString();
}

QString displayLabel(SearchScope scope)
{
    switch (scope) {
    case SearchScope::all: return L::UniversalWindow::scopeAll();
    case SearchScope::tasks: return L::UniversalWindow::scopeTasks();
    case SearchScope::projects: return L::UniversalWindow::scopeProjects();
    case SearchScope::areas: return L::UniversalWindow::scopeAreas();
    case SearchScope::checklists: return L::UniversalWindow::scopeChecklists();
    case SearchScope::delegates: return L::UniversalWindow::scopeDelegates();
    case SearchScope::actions: return L::UniversalWindow::scopeActions();
    }
    return QString();
}

QString symbol(SearchScope scope)
{
    switch (scope) {
    case SearchScope::all: return QStringLiteral("square.grid.2x2");
    case SearchScope::tasks: return QStringLiteral("circle");
    case SearchScope::projects: return QStringLiteral("folder");
    case SearchScope::areas: return QStringLiteral("square.stack.3d.up");
    case SearchScope::checklists: return QStringLiteral("checklist");
    case SearchScope::delegates: return QStringLiteral("person");
    case SearchScope::actions: return QStringLiteral("bolt.fill");
    }
    return QString();
}

std::optional<SearchScope> fromLabel(const QString &text)
{
    // Compares with label(), so case matters: "Tasks" gives the tasks scope, "tasks" gives
    // nullopt. Scopes without a button are found too.
    for (SearchScope scope : allCases()) {
        if (label(scope) == text)
            return scope;
    }
    return std::nullopt;
}

} // namespace SearchScopes
