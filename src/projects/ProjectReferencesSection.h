#pragma once

#include <QWidget>

#include <functional>

// The Reference tab: a "References" heading above the references screen
// limited to the project's references, all sections open. The references
// screen plugs itself in through setViewFactory(); without it the tab shows
// the heading alone.
class ProjectReferencesSection : public QWidget
{
    Q_OBJECT
public:
    using ViewFactory = std::function<QWidget *(const QString &projectId, QWidget *parent)>;
    static void setViewFactory(ViewFactory factory);

    ProjectReferencesSection(const QString &projectId, const QString &areaId, QWidget *parent = nullptr);
    QWidget *referencesView() const { return m_view; }

private:
    QWidget *m_view = nullptr;
};
