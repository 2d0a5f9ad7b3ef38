#pragma once

#include "data/ProjectItem.h"

#include <QWidget>

class ProjectEmailFoldersSection;
class QLabel;
class QLayout;
class QPushButton;

// The Details tab: "Project Information" with Edit and Open buttons, the
// project's notes, its other properties, its linked e-mail folders and its
// file. Open and a click on the path open the file at its first line.
class ProjectDetailsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectDetailsTab(const ProjectItem &project, QWidget *parent = nullptr);

    QWidget *notesBlock() const { return m_notes; }
    QWidget *propertiesBlock() const { return m_properties; }
    ProjectEmailFoldersSection *emailFolders() const { return m_email; }

Q_SIGNALS:
    void editRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Construction steps, top to bottom.
    QLayout *buildHeader();
    QWidget *buildNotes();
    QWidget *buildProperties(const QList<QPair<QString, QString>> &properties);
    QLayout *buildFileRow();

    ProjectItem m_project;
    QWidget *m_notes = nullptr;
    QLabel *m_notesText = nullptr;
    QWidget *m_properties = nullptr;
    ProjectEmailFoldersSection *m_email = nullptr;
    QLabel *m_path = nullptr;
};
