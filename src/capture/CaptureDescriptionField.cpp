/*
 * Ties a multi-line editor to the model's description. The editor starts with the model's text,
 * and each edit writes the full text back and then calls touch(). Nothing flows the other way
 * later: a description changed elsewhere does not show here.
 */
#include "capture/CaptureDescriptionField.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/ModularCaptureModel.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CaptureDescriptionField::CaptureDescriptionField(ModularCaptureModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(CaptureStyle::caption(L::Common::description(), this));
    m_field = new QPlainTextEdit(m_model->description, this);
    m_field->setObjectName(QStringLiteral("captureDescription"));
    m_field->setAccessibleName(L::Common::description());
    m_field->setFixedHeight(60);
    // Tab leaves the editor instead of inserting a tab character, so the keyboard is not caught
    // here after a click.
    m_field->setTabChangesFocus(true);
    m_field->setFocusPolicy(Qt::ClickFocus);
    CaptureStyle::fillField(m_field, 6, 8, 0.1);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_model->description = m_field->toPlainText();
        m_model->touch();
    });
    stack->addWidget(m_field);
}

#include "moc_CaptureDescriptionField.cpp"
