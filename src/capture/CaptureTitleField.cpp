/*
 * Shows a caption above a one-line title field and writes each edit to the model, followed by
 * touch(); the model's title is read only at construction.
 */
#include "capture/CaptureTitleField.h"

#include "capture/CaptureStyle.h"
#include "capture/ModularCaptureModel.h"
#include "kit/TextStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CaptureTitleField::CaptureTitleField(ModularCaptureModel *model, const QString &label, const QString &placeholder,
                                     QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(CaptureStyle::caption(label, this));
    // The title is set before textChanged is connected, so filling the field does not count as an
    // edit.
    m_field = new QLineEdit(m_model->title, this);
    m_field->setObjectName(QStringLiteral("captureTitle"));
    m_field->setAccessibleName(label);
    m_field->setPlaceholderText(placeholder);
    m_field->setFont(TextStyle::title3());
    CaptureStyle::fillField(m_field, 10, 8, 0.1);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->title = text;
        m_model->touch();
    });
    stack->addWidget(m_field);
}

#include "moc_CaptureTitleField.cpp"
