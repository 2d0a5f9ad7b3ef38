#pragma once

#include "capture/CaptureContext.h"
#include "capture/GTDAreaRef.h"
#include "capture/GTDProjectRef.h"
#include "capture/ModularCaptureModel.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QJsonObject>

#include <functional>
#include <optional>

class CaptureLocationPicker;
class CaptureWaitingForField;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A small capture form whose fields a screen switches on and off with a
// CaptureContext (the project detail screen adds a task to its project with
// it). Create makes the task (or project) through halvornd off the GUI
// thread, then sets its focus, evergreen, horizon and description in one
// update; when halvornd does not create it, the sheet stays open with what
// was typed and shows the error.
class ModularCaptureSheet : public Sheet
{
    Q_OBJECT

public:
    ModularCaptureSheet(CaptureContext context, bool isProject, std::function<void()> onSave, QWidget *parent = nullptr);

    ModularCaptureModel *model() const { return m_model; }
    static QSize sizeFor(const CaptureContext &context);
    bool isBusy() const { return m_busy; }
    // Cancel, Escape and the window's close button all end here; while a
    // write is running the sheet stays open, as its Cancel button does.
    void reject() override;

    void save();
    // The update sent after the item `id` was created; none when nothing is
    // to be added.
    static std::optional<QJsonObject> followUpUpdate(const ModularCaptureModel &model, bool isProject, const QString &id);

Q_SIGNALS:
    void referenceDataLoaded();
    void saveFinished(bool created);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The icon, heading and close button.
    void buildHeader(QVBoxLayout *stack);
    // The fields the context switches on, in the form's order.
    void buildFields(QVBoxLayout *form);
    // The validation hint, the error line and the buttons; `parent` gives
    // the theme the hint is readable on.
    void buildFooter(QVBoxLayout *stack, QWidget *parent);
    void loadReferenceData();
    void refresh();

    CaptureContext m_context;
    bool m_isProject;
    std::function<void()> m_onSave;
    ModularCaptureModel *m_model;
    bool m_busy = false;
    QWidget *m_form = nullptr;
    CaptureLocationPicker *m_location = nullptr;
    CaptureWaitingForField *m_waiting = nullptr;
    QWidget *m_firstField = nullptr;
    QLabel *m_validation = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_create = nullptr;
};
