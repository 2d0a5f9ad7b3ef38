#pragma once

#include <QWidget>

class ModularCaptureModel;
class QLineEdit;

// The title of the modular capture sheet: the heading and placeholder the
// form hands in, shown verbatim, above a one-line field.
class CaptureTitleField : public QWidget
{
    Q_OBJECT

public:
    CaptureTitleField(ModularCaptureModel *model, const QString &label, const QString &placeholder,
                      QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }

private:
    ModularCaptureModel *m_model;
    QLineEdit *m_field;
};
