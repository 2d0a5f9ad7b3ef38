#pragma once

#include <QList>
#include <QWidget>

class GTDStateChip;
class ModularCaptureModel;

// The state chips: PROJECT alone for a project, otherwise NEXT, TODO,
// WAITING and SOMEDAY. A chip is selected while the state is its keyword;
// a state without a chip leaves every chip unselected.
class CaptureStateSelector : public QWidget
{
    Q_OBJECT

public:
    CaptureStateSelector(ModularCaptureModel *model, bool isProject, QWidget *parent = nullptr);
    QList<GTDStateChip *> chips() const { return m_chips; }

private:
    void refresh();

    ModularCaptureModel *m_model;
    QList<GTDStateChip *> m_chips;
};
