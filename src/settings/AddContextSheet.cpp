#include "settings/AddContextSheet.h"

#include "base/L.h"
#include "kit/TextStyle.h"
#include "settings/IconField.h"
#include "settings/SecondaryLabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddContextSheet::AddContextSheet(const QString &tag, const QString &name, const QString &icon, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("addContextSheet"));
    setWindowTitle(L::Settings::addContext());
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(380);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    auto *title = new QLabel(L::Settings::addContext(), this);
    title->setFont(TextStyle::headline());
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *iconField = new IconField(icon, QStringLiteral("tag"), this);
    const auto field = [&](const QString &label, const QString &objectName, QLineEdit *edit, QWidget *shown) {
        edit->setObjectName(objectName);
        edit->setPlaceholderText(label);
        edit->setAccessibleName(label);
        form->addRow(label, shown);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            m_error->hide();
            updateState();
        });
        return edit;
    };
    m_tag = new QLineEdit(tag, this);
    m_name = new QLineEdit(name, this);
    field(L::Settings::contextTag(), QStringLiteral("contextTag"), m_tag, m_tag);
    field(L::Settings::contextName(), QStringLiteral("contextName"), m_name, m_name);
    m_icon = field(L::Settings::contextIcon(), QStringLiteral("contextIcon"), iconField->lineEdit(), iconField);
    column->addLayout(form);

    m_error = new SecondaryLabel(QString(), this, true);
    m_error->setObjectName(QStringLiteral("addContextError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(L::Common::cancel(), this);
    cancel->setObjectName(QStringLiteral("cancelContext"));
    m_add = new QPushButton(L::Common::add(), this);
    m_add->setObjectName(QStringLiteral("addContextButton"));
    m_add->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_add->isEnabled())
            Q_EMIT addRequested();
    });
    updateState();
}

void AddContextSheet::setBusy(bool busy)
{
    m_busy = busy;
    for (QLineEdit *edit : {m_tag, m_name, m_icon})
        edit->setReadOnly(busy);
    updateState();
}

void AddContextSheet::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
}

void AddContextSheet::updateState()
{
    m_add->setEnabled(!m_busy && !m_tag->text().isEmpty() && !m_name->text().isEmpty());
}
