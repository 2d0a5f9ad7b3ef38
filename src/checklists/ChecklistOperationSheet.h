#pragma once

#include "kit/Sheet.h"

class QShowEvent;

// A checklist sheet over a view model that waits on halvornd: the model's
// operations run off the GUI thread one at a time while the sheet is busy,
// the sheet counts those that finished, and it starts loading the first
// time it is shown.
class ChecklistOperationSheet : public Sheet
{
    Q_OBJECT
public:
    using Sheet::Sheet;

    bool isBusy() const { return m_busy; }
    // Operations finished so far (tests wait on it).
    int operationCount() const { return m_operations; }

Q_SIGNALS:
    void operationFinished();

protected:
    void showEvent(QShowEvent *event) override;
    // The first load, once, when the sheet is first shown.
    virtual void startLoading() = 0;
    bool loadStarted() const { return m_loadStarted; }

    bool m_busy = false;
    int m_operations = 0;

private:
    bool m_loadStarted = false;
};
