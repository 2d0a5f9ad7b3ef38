#pragma once

#include "settings/AddContextSheet.h"
#include "settings/ContextItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ConfigBinding;
class QLabel;
class QListWidget;

// The Contexts tab: the context tags of the window's configuration record,
// an "Add" sheet and a remove button on each row. Each change goes to
// halvornd (then config/save) off the GUI thread, and the list changes only
// once halvornd has accepted it; a refusal is shown (in the sheet for an
// add, under the list for a removal) and changes nothing.
class ContextsSettingsTab : public QWidget
{
    Q_OBJECT
public:
    ContextsSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent = nullptr);

    // The tag sent for what the user typed: "@" put in front unless it is
    // there already; nothing trimmed.
    static QString formTag(const QString &typed);
    static QString defaultIcon();

    QListWidget *list() const { return m_list; }
    QLabel *errorLabel() const { return m_error; }
    AddContextSheet *addSheet() const { return m_sheet; }

    AddContextSheet *openAddSheet();
    void addContext();
    void removeContext(const ContextItem &item);

Q_SIGNALS:
    void contextAdded(bool added);
    void contextRemoved(bool removed);

private:
    void showContexts();

    ConfigBinding &m_config;
    std::function<void()> m_onSave;
    QString m_newTag;
    QString m_newName;
    QString m_newIcon;
    QListWidget *m_list = nullptr;
    QLabel *m_error = nullptr;
    QPointer<AddContextSheet> m_sheet;
};
