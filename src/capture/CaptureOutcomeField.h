#pragma once

#include <QWidget>

class ModularCaptureModel;
class QPlainTextEdit;

// The desired outcome: a heading with its hint above a field of two to four
// lines.
class CaptureOutcomeField : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureOutcomeField(ModularCaptureModel *model, QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return m_field; }

private:
    ModularCaptureModel *m_model;
    QPlainTextEdit *m_field;
};
