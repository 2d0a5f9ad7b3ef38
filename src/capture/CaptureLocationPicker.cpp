/*
 * Keeps an area menu and a project menu in step with the model, which holds the actual choice. A
 * pick writes the id to the model and calls touch(); the model's changed signal runs refresh,
 * which drops a project that the new area does not hold and refills both menus. m_shownArea
 * remembers the area last handled, so that only a real change of area can clear the project.
 */
#include "capture/CaptureLocationPicker.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/ModularCaptureModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CaptureLocationPicker::CaptureLocationPicker(ModularCaptureModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_shownArea(model->areaId)
{
    setObjectName(QStringLiteral("locationPicker"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(CaptureStyle::caption(L::Common::location(), this));
    auto row = [this, stack](const QString &label, QComboBox *menu) {
        auto *line = new QHBoxLayout;
        QLabel *text = CaptureStyle::caption(label, this);
        text->setFixedWidth(60);
        line->addWidget(text);
        line->addWidget(menu, 1);
        stack->addLayout(line);
    };
    m_areaMenu = new QComboBox(this);
    m_areaMenu->setObjectName(QStringLiteral("areaMenu"));
    m_areaMenu->setAccessibleName(L::Common::area());
    m_projectMenu = new QComboBox(this);
    m_projectMenu->setObjectName(QStringLiteral("projectMenu"));
    m_projectMenu->setAccessibleName(L::Common::project());
    row(L::Common::area(), m_areaMenu);
    row(L::Common::project(), m_projectMenu);
    // activated fires only for a choice by the user, so filling the menus from code does not write
    // to the model.
    connect(m_areaMenu, &QComboBox::activated, this, [this](int index) {
        m_model->areaId = m_areaMenu->itemData(index).toString();
        m_model->touch();
    });
    connect(m_projectMenu, &QComboBox::activated, this, [this](int index) {
        m_model->projectId = m_projectMenu->itemData(index).toString();
        m_model->touch();
    });
    connect(m_model, &ModularCaptureModel::changed, this, &CaptureLocationPicker::refresh);
    rebuild();
}

void CaptureLocationPicker::setChoices(const QList<GTDAreaRef> &areas, const QList<GTDProjectRef> &projects)
{
    m_areas = areas;
    m_projects = projects;
    // Only the menus are refilled here. A project id set before the lists arrive stays in the
    // model even when no row matches it yet.
    rebuild();
}

QList<GTDProjectRef> CaptureLocationPicker::filteredProjects() const
{
    QList<GTDProjectRef> result;
    for (const GTDProjectRef &project : m_projects) {
        // With no area chosen, the projects of all areas are offered.
        if (m_model->areaId.isEmpty() || project.areaId == m_model->areaId)
            result.append(project);
    }
    return result;
}

void CaptureLocationPicker::refresh()
{
    if (m_model->areaId != m_shownArea) {
        // A new area keeps the project only when it holds it.
        m_shownArea = m_model->areaId;
        bool kept = false;
        for (const GTDProjectRef &project : filteredProjects())
            kept = kept || project.id == m_model->projectId;
        // Going from area "a1" with its project "p7" to "a2" finds no "p7" among the filtered
        // projects and clears it. m_shownArea is already updated and the menus are rebuilt before
        // touch(), so if that leads back here, the areas match and the clearing is not repeated.
        if (!kept && !m_model->projectId.isEmpty()) {
            m_model->projectId.clear();
            rebuild();
            m_model->touch();
            return;
        }
    }
    rebuild();
}

void CaptureLocationPicker::rebuild()
{
    // Clearing and refilling a combo box changes its current index several times; the blockers
    // keep those passing states from being signalled.
    const QSignalBlocker areaBlock(m_areaMenu);
    const QSignalBlocker projectBlock(m_projectMenu);
    m_areaMenu->clear();
    m_areaMenu->addItem(L::Nav::inbox(), QString());
    for (const GTDAreaRef &area : m_areas)
        m_areaMenu->addItem(area.label(), area.id);
    // findData gives -1 for an id that is not listed, and max turns that into row 0, the inbox.
    // The project menu falls back to its "none" row in the same way, and in both cases the model
    // keeps its id.
    m_areaMenu->setCurrentIndex(std::max(0, m_areaMenu->findData(m_model->areaId)));
    m_projectMenu->clear();
    m_projectMenu->addItem(L::Common::none(), QString());
    for (const GTDProjectRef &project : filteredProjects())
        m_projectMenu->addItem(project.title, project.id);
    m_projectMenu->setCurrentIndex(std::max(0, m_projectMenu->findData(m_model->projectId)));
}

#include "moc_CaptureLocationPicker.cpp"
