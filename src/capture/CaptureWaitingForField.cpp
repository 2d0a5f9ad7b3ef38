/*
 * Edits whom or what an item waits for, by typing or by picking a name from a menu of delegates.
 * Both ways go through the field's textChanged, which writes the model and calls touch(). The
 * model's changed signal runs refresh(), which shows the widget only in the WAITING state and
 * brings the field up to date.
 */
#include "capture/CaptureWaitingForField.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/ModularCaptureModel.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/UserText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

CaptureWaitingForField::CaptureWaitingForField(ModularCaptureModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("waitingForField"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(CaptureStyle::caption(L::Common::waitingFor(), this));
    auto *row = new QHBoxLayout;
    m_field = new QLineEdit(m_model->waitingFor, this);
    m_field->setObjectName(QStringLiteral("waitingFor"));
    m_field->setAccessibleName(L::Common::waitingFor());
    m_field->setPlaceholderText(L::Placeholder::whoOrWhat());
    CaptureStyle::fillField(m_field, 10, 8, 0.1);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->waitingFor = text;
        m_model->touch();
    });
    row->addWidget(m_field, 1);
    m_menu = new QToolButton(this);
    m_menu->setObjectName(QStringLiteral("delegateMenu"));
    m_menu->setAccessibleName(L::Common::waitingFor());
    m_menu->setAutoRaise(true);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("person.crop.circle"), NamedColor::secondary(), 16)));
    m_menu->setMenu(new QMenu(m_menu));
    row->addWidget(m_menu);
    stack->addLayout(row);
    connect(m_model, &ModularCaptureModel::changed, this, &CaptureWaitingForField::refresh);
    refresh();
}

void CaptureWaitingForField::setDelegates(const QStringList &delegates)
{
    m_delegates = delegates;
    QMenu *menu = m_menu->menu();
    menu->clear();
    for (const QString &name : delegates) {
        QAction *action = menu->addAction(UserText::forControl(name));
        // The menu shows the name as prepared for a control, but the field receives the name
        // itself. Setting the text also stores it in the model.
        connect(action, &QAction::triggered, this, [this, name] { m_field->setText(name); });
    }
    // The menu button's visibility depends on the list just replaced; it is hidden while there are
    // no delegates.
    refresh();
}

void CaptureWaitingForField::refresh()
{
    setVisible(m_model->state == QLatin1String("WAITING"));
    m_menu->setVisible(!m_delegates.isEmpty());
    // While the user types, the model already equals the field, and setting the same text again
    // would move the cursor to the end. When they differ, setText() writes the same value back
    // through textChanged, and the next comparison finds them equal.
    if (m_field->text() != m_model->waitingFor)
        m_field->setText(m_model->waitingFor);
}

#include "moc_CaptureWaitingForField.cpp"
