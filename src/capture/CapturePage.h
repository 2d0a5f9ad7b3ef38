#pragma once

#include <QWidget>

#include <functional>

class UniversalCaptureSheet;

// The main window's Capture page: the universal capture sheet for a task,
// centred. Saving or cancelling calls onComplete (the main window then goes
// to the Inbox) and puts a fresh, empty sheet in place for the next visit.
class CapturePage : public QWidget
{
    Q_OBJECT

public:
    explicit CapturePage(std::function<void()> onComplete, QWidget *parent = nullptr);

    UniversalCaptureSheet *sheet() const { return m_sheet; }

private:
    void buildSheet();
    void complete();

    std::function<void()> m_onComplete;
    UniversalCaptureSheet *m_sheet = nullptr;
};
