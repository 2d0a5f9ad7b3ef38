/*
 * Builds the outcome editor, a caption and hint above a plain text field, and ties it to the model
 * in one direction. The field takes the model's outcome once, at construction; after that each
 * edit is written to the model and followed by touch(), while later changes to the model's outcome
 * are not copied back.
 */
#include "capture/CaptureOutcomeField.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/ModularCaptureModel.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
QColor faintSecondary()
{
    QColor color = NamedColor::secondary();
    color.setAlphaF(0.7f);
    return color;
}
} // namespace

CaptureOutcomeField::CaptureOutcomeField(ModularCaptureModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(CaptureStyle::symbol(QStringLiteral("target"), NamedColor::green(), 11, this));
    heading->addWidget(CaptureStyle::caption(L::Common::outcome(), this));
    // The hint fainter than the caption, as far as it still reads.
    auto *hint = new ReadableLabel(L::Capture::successfulOutcome(), faintSecondary(), this);
    hint->setFont(TextStyle::caption2());
    heading->addWidget(hint);
    heading->addStretch(1);
    stack->addLayout(heading);
    m_field = new QPlainTextEdit(m_model->outcome, this);
    m_field->setObjectName(QStringLiteral("captureOutcome"));
    m_field->setAccessibleName(L::Common::outcome());
    m_field->setPlaceholderText(L::Placeholder::whatDoesDoneLookLike());
    // Tab moves to the next widget instead of putting a tab character into the outcome.
    m_field->setTabChangesFocus(true);
    // The added 20 equals the field's 10 pixel padding at top and bottom, so a line spacing of 16
    // gives a height between 52 and 84 pixels.
    const int line = QFontMetrics(m_field->font()).lineSpacing();
    m_field->setMinimumHeight(line * 2 + 20);
    m_field->setMaximumHeight(line * 4 + 20);
    CaptureStyle::fillField(m_field, 10, 8, 0.1);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_model->outcome = m_field->toPlainText();
        m_model->touch();
    });
    stack->addWidget(m_field);
}

#include "moc_CaptureOutcomeField.cpp"
