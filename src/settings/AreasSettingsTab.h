#pragma once

#include "settings/AreaDetail.h"
#include "settings/ConfigAreaItem.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AddAreaSheet;
class AreaDetailPane;
class EditAreaSheet;
class QLabel;
class QListWidget;

// The Areas tab: the configured areas in their stored order (dragged to
// reorder), an "Add" sheet, a remove button on each row that asks first,
// and the selected area's detail with its "Edit" sheet. The list is loaded
// from halvornd each time the tab is shown; every change is sent off the
// GUI thread and followed by a reload, and a refused one is shown under the
// list.
class AreasSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit AreasSettingsTab(QWidget *parent = nullptr);
    ~AreasSettingsTab() override;

    const QList<ConfigAreaItem> &configAreas() const { return m_areas; }
    std::optional<QString> selectedAreaId() const { return m_selectedAreaId; }
    const std::optional<AreaDetail> &areaDetail() const { return m_detail; }
    QListWidget *list() const { return m_list; }
    AreaDetailPane *detailPane() const { return m_detailPane; }
    QLabel *errorLabel() const { return m_error; }

    // Answers "Remove Area?" instead of asking the user (tests).
    void setConfirmationAnswer(std::optional<bool> answer) { m_confirmationAnswer = answer; }

    void loadAreas();
    void selectArea(const QString &id);
    // Moves the row at `from` to `to` as a drag does, and stores the order.
    void moveArea(int from, int to);
    void removeArea(const ConfigAreaItem &area);
    AddAreaSheet *openAddSheet();
    EditAreaSheet *openEditSheet();

Q_SIGNALS:
    void areasLoaded();
    void detailLoaded();
    void orderStored(bool stored);
    void areaRemoved(bool removed);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAreas();
    void loadAreaDetail(const QString &id);
    void saveOrder();
    void showError(const QString &message);
    std::optional<ConfigAreaItem> area(const QString &id) const;

    QList<ConfigAreaItem> m_areas;
    std::optional<QString> m_selectedAreaId;
    std::optional<AreaDetail> m_detail;
    std::optional<bool> m_confirmationAnswer;
    quint64 m_loadGeneration = 0;
    quint64 m_detailGeneration = 0;
    bool m_showing = false;
    QListWidget *m_list = nullptr;
    AreaDetailPane *m_detailPane = nullptr;
    QLabel *m_error = nullptr;
};
