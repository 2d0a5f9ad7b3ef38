#pragma once

#include "settings/AreaDetail.h"
#include "settings/ConfigAreaItem.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The right pane of the Areas tab: a placeholder until an area's detail is
// shown, then its header with "Edit", folder, description, statistics,
// configuration and the responsibilities, standards and review questions.
class AreaDetailPane : public QWidget
{
    Q_OBJECT
public:
    explicit AreaDetailPane(QWidget *parent = nullptr);

    // `area` is the listed area the detail is of (none: the header is empty).
    void showDetail(const std::optional<ConfigAreaItem> &area, const AreaDetail &detail);
    void showPlaceholder();
    bool showsDetail() const;
    QPushButton *editButton() const { return m_edit; }

Q_SIGNALS:
    void editRequested();

private:
    QWidget *box(const QString &title, int spacing, QVBoxLayout **content);
    void addConfigurationRow(QVBoxLayout *box, const QString &symbol, const QColor &color, const QString &title,
                             const QStringList &lines, const QString &empty, bool monospaced);
    void addListSection(const QString &title, const QString &symbol, const QString &marker, const QStringList &lines);

    QStackedWidget *m_stack = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPushButton *m_edit = nullptr;
};
