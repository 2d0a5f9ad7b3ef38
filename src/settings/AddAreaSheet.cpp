#include "settings/AddAreaSheet.h"

#include "base/L.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"
#include "settings/AreaInput.h"
#include "settings/ConfigWrite.h"
#include "settings/IconField.h"
#include "settings/SecondaryLabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AddAreaSheet::AddAreaSheet(const QList<ConfigAreaItem> &existing, QWidget *parent)
    : QDialog(parent), m_existing(existing)
{
    setObjectName(QStringLiteral("addAreaSheet"));
    setWindowTitle(L::Settings::addArea());
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    auto *title = new QLabel(L::Settings::addArea(), this);
    title->setFont(TextStyle::headline());
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_id = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_icon = new IconField(ConfigAreaItem::defaultIcon(), QStringLiteral("folder"), this);
    m_dir = new QLineEdit(this);
    const auto field = [&](QLineEdit *edit, QWidget *shown, const QString &label, const QString &placeholder,
                           const QString &objectName) {
        edit->setObjectName(objectName);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(label);
        form->addRow(label, shown);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            m_error->hide();
            updateState();
        });
    };
    field(m_id, m_id, L::Settings::id(), L::Settings::areaId(), QStringLiteral("areaIdField"));
    field(m_name, m_name, L::Common::name(), L::Settings::areaName(), QStringLiteral("areaNameField"));
    field(m_icon->lineEdit(), m_icon, L::Settings::icon(), L::Settings::areaIcon(), QStringLiteral("areaIconField"));
    field(m_dir, m_dir, L::Settings::directory(), L::Settings::areaDir(), QStringLiteral("areaDirField"));
    column->addLayout(form);

    m_error = new SecondaryLabel(QString(), this, true);
    m_error->setObjectName(QStringLiteral("addAreaError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(L::Common::cancel(), this);
    cancel->setObjectName(QStringLiteral("cancelArea"));
    m_add = new QPushButton(L::Common::add(), this);
    m_add->setObjectName(QStringLiteral("addAreaButton"));
    m_add->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &AddAreaSheet::add);
    updateState();
}

QLineEdit *AddAreaSheet::iconField() const
{
    return m_icon->lineEdit();
}

QString AddAreaSheet::folderFor(const QString &dir, const QString &name)
{
    return dir.isEmpty() ? QStringLiteral("Areas/") + name : dir;
}

void AddAreaSheet::updateState()
{
    m_add->setEnabled(!m_busy && !m_id->text().isEmpty() && !m_name->text().isEmpty());
}

void AddAreaSheet::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
    Q_EMIT addFailed(message);
}

void AddAreaSheet::add()
{
    if (m_busy || m_id->text().isEmpty() || m_name->text().isEmpty())
        return;
    QStringList names, ids;
    for (const ConfigAreaItem &area : m_existing) {
        names << area.name;
        ids << area.id;
    }
    ConfigAreaItem area;
    area.id = m_id->text();
    area.name = m_name->text();
    area.icon = m_icon->text();
    area.dir = folderFor(m_dir->text(), area.name);
    for (const QString &problem : {AreaInput::idProblem(area.id, ids), AreaInput::nameProblem(area.name, names),
                                   AreaInput::folderProblem(area.dir)}) {
        if (!problem.isEmpty()) {
            showError(problem);
            return;
        }
    }
    m_busy = true;
    updateState();
    QPointer<AddAreaSheet> self(this);
    runInBackground([self, area] {
        const ConfigWrite result = ConfigWrite::send(
            QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("add")}, {QStringLiteral("id"), area.id},
                                      {QStringLiteral("name"), area.name}, {QStringLiteral("icon"), area.icon},
                                      {QStringLiteral("dir"), area.dir}});
        runOnMain(self, [self, result, area] {
            if (!self)
                return;
            self->m_busy = false;
            self->updateState();
            if (!result.ok) {
                self->showError(result.message());
                return;
            }
            Q_EMIT self->added(area);
            self->accept();
        });
    });
}
