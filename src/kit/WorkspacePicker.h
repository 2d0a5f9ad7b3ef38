#pragma once

#include "kit/WorkspaceInfo.h"

#include <QToolButton>

class QMenu;

// The pull-down that chooses halvornd's active workspaces: a compact label
// (symbol, colour, text) and a menu with a checkmark per active workspace,
// "Select All" and "Personal Only". It loads the list each time it is shown
// and whenever its menu opens with nothing loaded, and sends each change in
// the background; half a second after a change was sent the read cache is
// emptied and gtdDataDidChange posted, so the screens reload.
class WorkspacePicker : public QToolButton
{
    Q_OBJECT
public:
    explicit WorkspacePicker(QWidget *parent = nullptr);

    const WorkspaceSelection &selection() const { return m_selection; }
    bool isLoading() const { return m_loading; }
    bool isUpdating() const { return m_updating; }

    void loadWorkspaces();
    void toggleWorkspace(const QString &id);
    void setAllWorkspaces(bool active);
    void setOnlyWorkspace(const QString &id);

Q_SIGNALS:
    void loaded();
    // After the change notification of an applied choice was posted.
    void applied();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    void applyWorkspaceSelection();
    void rebuildMenu();
    void updateLabel();

    WorkspaceSelection m_selection;
    QMenu *m_menu = nullptr;
    bool m_loading = true;
    bool m_updating = false;
    quint64 m_generation = 0;
};
