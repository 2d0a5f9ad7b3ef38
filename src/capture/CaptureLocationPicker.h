#pragma once

#include "capture/GTDAreaRef.h"
#include "capture/GTDProjectRef.h"

#include <QList>
#include <QWidget>

class ModularCaptureModel;
class QComboBox;

// The area (Inbox for none) and the project of the item. The projects
// offered are those of the chosen area, or all of them for the Inbox; a new
// area that does not hold the chosen project clears it.
class CaptureLocationPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureLocationPicker(ModularCaptureModel *model, QWidget *parent = nullptr);

    void setChoices(const QList<GTDAreaRef> &areas, const QList<GTDProjectRef> &projects);
    QList<GTDProjectRef> filteredProjects() const;
    QComboBox *areaMenu() const { return m_areaMenu; }
    QComboBox *projectMenu() const { return m_projectMenu; }

private:
    void rebuild();
    void refresh();

    ModularCaptureModel *m_model;
    QList<GTDAreaRef> m_areas;
    QList<GTDProjectRef> m_projects;
    QString m_shownArea;
    QComboBox *m_areaMenu;
    QComboBox *m_projectMenu;
};
