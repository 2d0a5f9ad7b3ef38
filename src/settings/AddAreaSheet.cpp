/*
 * Collects the fields of a new area, checks them against the existing ones and sends the result as
 * a config write. add() stops at the first problem found locally, through refuse(). Otherwise the
 * outcome arrives in the callback given to sendConfigWrite(), which emits either added() or
 * addFailed().
 */
#include "settings/AddAreaSheet.h"

#include "base/L.h"
#include "settings/AreaInput.h"
#include "settings/ConfigWrite.h"
#include "settings/IconField.h"

#include <QLineEdit>

AddAreaSheet::AddAreaSheet(const QList<ConfigAreaItem> &existing, QWidget *parent)
    : SettingsFieldSheet(L::Settings::addArea(), QStringLiteral("Area"), 420, parent), m_existing(existing)
{
    m_id = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_icon = new IconField(ConfigAreaItem::defaultIcon(), QStringLiteral("folder"), this);
    m_dir = new QLineEdit(this);
    addField(m_id, m_id, L::Settings::id(), L::Settings::areaId(), QStringLiteral("areaIdField"));
    addField(m_name, m_name, L::Common::name(), L::Settings::areaName(), QStringLiteral("areaNameField"));
    addField(m_icon->lineEdit(), m_icon, L::Settings::icon(), L::Settings::areaIcon(), QStringLiteral("areaIconField"));
    addField(m_dir, m_dir, L::Settings::directory(), L::Settings::areaDir(), QStringLiteral("areaDirField"));
    finish({m_id, m_name});
}

QLineEdit *AddAreaSheet::iconField() const
{
    return m_icon->lineEdit();
}

QString AddAreaSheet::folderFor(const QString &dir, const QString &name)
{
    // An empty folder with the name "Work" gives "Areas/Work"; a typed folder is used unchanged.
    return dir.isEmpty() ? QStringLiteral("Areas/") + name : dir;
}

void AddAreaSheet::refuse(const QString &message)
{
    showError(message);
    Q_EMIT addFailed(message);
}

void AddAreaSheet::add()
{
    // add() is public and can be called without the button, so it checks for itself that no write
    // is running and that both required fields are filled.
    if (isBusy() || m_id->text().isEmpty() || m_name->text().isEmpty())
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
    // Worked out after the name is set, so folderProblem() judges the folder that will be sent,
    // default included.
    area.dir = folderFor(m_dir->text(), area.name);
    // All three checks run while the list is built, but only the first problem in the order id,
    // name, folder is reported.
    for (const QString &problem : {AreaInput::idProblem(area.id, ids), AreaInput::nameProblem(area.name, names),
                                   AreaInput::folderProblem(area.dir)}) {
        if (!problem.isEmpty()) {
            refuse(problem);
            return;
        }
    }
    // Both lambdas copy `area`, so neither depends on this function's locals still existing.
    sendConfigWrite(
        [area] {
            return ConfigWrite::send(QStringLiteral("areas"),
                                     {{QStringLiteral("action"), QStringLiteral("add")}, {QStringLiteral("id"), area.id},
                                      {QStringLiteral("name"), area.name}, {QStringLiteral("icon"), area.icon},
                                      {QStringLiteral("dir"), area.dir}});
        },
        [this, area](const ConfigWrite &result) {
            if (!result.ok) {
                Q_EMIT addFailed(result.message());
                return;
            }
            // Emitted before accept(), so directly connected receivers get the area before the
            // sheet closes. The failure branch returns earlier and leaves it open.
            Q_EMIT added(area);
            accept();
        });
}

#include "moc_AddAreaSheet.cpp"
