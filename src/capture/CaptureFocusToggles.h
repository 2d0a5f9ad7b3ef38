#pragma once

#include <QWidget>

class ModularCaptureModel;
class QCheckBox;

// "Add to Focus" and, when asked for, the evergreen checkbox with its note.
class CaptureFocusToggles : public QWidget
{
    Q_OBJECT

public:
    CaptureFocusToggles(ModularCaptureModel *model, bool showEvergreen, QWidget *parent = nullptr);

private:
    ModularCaptureModel *m_model;
};
