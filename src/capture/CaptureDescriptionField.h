#pragma once

#include <QWidget>

class ModularCaptureModel;
class QPlainTextEdit;

// A description of several lines; it takes no part in the form's focus.
class CaptureDescriptionField : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureDescriptionField(ModularCaptureModel *model, QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return m_field; }

private:
    ModularCaptureModel *m_model;
    QPlainTextEdit *m_field;
};
