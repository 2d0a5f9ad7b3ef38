#pragma once

#include <QWidget>

// The References tab of an area's dashboard: a "References" heading above
// the references screen limited to the area's references, every section open.
class AreaReferencesSection : public QWidget
{
    Q_OBJECT
public:
    explicit AreaReferencesSection(const QString &areaId, QWidget *parent = nullptr);
    QWidget *referencesView() const { return m_view; }

private:
    QWidget *m_view = nullptr;
};
