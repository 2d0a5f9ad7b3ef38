#pragma once

#include "capture/CaptureChoices.h"
#include "capture/UniversalCaptureControls.h"
#include "capture/UniversalCaptureInput.h"
#include "capture/UniversalCaptureWrites.h"
#include "data/RepeatSettings.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class UniversalCaptureLoadingPage;

// The form that captures one task (or one project) in a single step: the
// whole content of the capture window and of the main window's Capture page.
// Shown, it loads its choices (areas, projects, tags, calendars) in the
// background (again after every change halvornd announces while it is
// shown) and then shows a header, two columns of sections and a footer
// with Cancel and Create.
//
// Create sends the requests off the GUI thread with the form disabled. When
// halvornd created the item the form announces the change, calls onSave and
// closes (onCancel); when it did not, the form stays open with everything
// typed and says so, so a capture is never lost.
class UniversalCaptureSheet : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::optional<QString> presetAreaId;
        std::optional<QString> presetProjectId;
        bool isProject = false;
        std::function<void()> onSave;
        std::function<void()> onCancel;
    };

    explicit UniversalCaptureSheet(Options options, QWidget *parent = nullptr);
    ~UniversalCaptureSheet() override;

    QSize sizeHint() const override;
    bool isLoading() const { return m_loading; }
    // The bridge's calendars are still being asked for (the form may show
    // meanwhile).
    bool isLoadingCalendars() const { return m_loadingCalendars; }
    bool isSaving() const { return m_saving; }
    // The fields as the save would send them.
    UniversalCaptureInput input() const;

    // "None" without an effort, the label of a known effort value, else the
    // value itself.
    static QString effortDisplayLabel(const std::optional<QString> &effort);
    // The offered efforts as (label, value), in menu order.
    static QList<QPair<QString, QString>> effortOptions();

    // Starts loading the choices; runs each time the sheet is shown.
    void loadData();
    // Create: saves unless the title is blank or a save is under way.
    void save();
    // Cancel and the close button.
    void cancel();

Q_SIGNALS:
    // The choices of a load are in place.
    void loaded();
    // A save ended; `created` says whether halvornd made the item.
    void saveFinished(bool created);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildHeader();
    QWidget *buildFooter();
    // The columns' controls connected to what the sheet does with them.
    void connectControls();
    // The effort menu's entries, the effort chosen now checked.
    void fillEffortMenu(QMenu *menu);
    void applyChoices(const CaptureChoices &choices);
    void applyCalendars(const QList<CalendarInfo> &calendars);
    void onAreaChanged();
    void setState(const QString &state);
    void refresh();
    // The form's state while a Create runs, and after it.
    void setSaving(bool saving);
    // A Create ended: closes the sheet when the item was made, else keeps
    // everything typed and says whether it was refused or not answered.
    void finishSave(const UniversalCaptureWrites::Saved &saved, const QString &title);
    // The new-project row's Create: the project, then chosen in the menu.
    void createProjectAndSelect();
    void setEffort(const std::optional<QString> &effort);

    Options m_options;
    bool m_loading = true;
    bool m_loadingCalendars = false;
    bool m_built = false; // every control is in place
    bool m_saving = false;
    bool m_saved = false; // created what it was filled in for
    bool m_creatingProject = false;
    int m_loadGeneration = 0;
    QString m_state = QStringLiteral("TODO");
    QString m_areaId;
    QString m_projectId;
    std::optional<QString> m_effort;
    bool m_isFocus = false;
    RepeatSettings m_repeat;
    QList<GTDAreaRef> m_areas;
    QList<GTDProjectRef> m_projects;
    QList<CalendarInfo> m_calendars;

    QStackedWidget *m_pages = nullptr;
    // Holds the keys typed while the choices load.
    UniversalCaptureLoadingPage *m_loadingPage = nullptr;
    QWidget *m_body = nullptr;
    QToolButton *m_focusSwitch = nullptr;
    UniversalCaptureControls m_controls;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_create = nullptr;
};
