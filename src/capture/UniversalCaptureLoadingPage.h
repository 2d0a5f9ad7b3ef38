#pragma once

#include <QString>
#include <QWidget>

// The page the single-step capture form shows while its choices load: a
// busy bar and "Loading". Focused, it holds the keys meanwhile: text typed
// is kept for the title instead of reaching the window's shortcuts, and
// Return typed after it is kept as a Create to make once the form is ready,
// as if Return had been typed then.
class UniversalCaptureLoadingPage : public QWidget
{
    Q_OBJECT

public:
    explicit UniversalCaptureLoadingPage(QWidget *parent = nullptr);

    // The text typed meanwhile; cleared.
    QString takeTyped();
    // Whether Return was typed meanwhile; cleared.
    bool takeCreateAsked();

protected:
    bool event(QEvent *event) override;

private:
    QString m_typed;
    bool m_createAsked = false;
};
