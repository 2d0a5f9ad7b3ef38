#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The onboarding page that picks the GTD folder. It stores the folder under
// "gtdDirectory" as the user acts: when it comes on screen with nothing
// stored ("~/Documents/GTD-Demo"), on every edit of the field, and on every
// change of the demo switch ("~/Documents/GTD-Demo" when on, "~/Documents/GTD"
// when off). The text is stored as typed: a leading "~" stays. The field and
// the folder button show only while the demo switch is off.
class GTDSetupStepView : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *gtdDirectoryKey = "gtdDirectory";
    static constexpr const char *demoDirectory = "~/Documents/GTD-Demo";
    static constexpr const char *defaultDirectory = "~/Documents/GTD";

    explicit GTDSetupStepView(QWidget *parent = nullptr);

    QString gtdDirectory() const;
    bool useDemo() const;
    QCheckBox *demoSwitch() const { return m_demo; }
    QLineEdit *directoryField() const { return m_field; }
    QLabel *folderError() const { return m_error; }

    // Checks that the folder can be the GTD folder; when it cannot, shows the
    // reason under the field and returns false (the step stays). The message
    // goes when the folder changes.
    bool checkFolder();

    // How the folder button asks for a folder: returns the chosen folder's
    // path, or an empty text when the user cancels. A folder dialog unless
    // replaced (tests).
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    static void setFolderChooser(FolderChooser chooser);
    void selectDirectory();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void store(const QString &text);

    QCheckBox *m_demo = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_choose = nullptr;
    QWidget *m_folderRow = nullptr;
    QLabel *m_error = nullptr;
    bool m_storedOnShow = false;
};
