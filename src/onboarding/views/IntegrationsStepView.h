#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;

// The onboarding page that picks the terminal and the editor org files open
// in. Each pick is stored at once, as its exact text, under "editor.terminal"
// and "editor.command"; a stored value outside the lists stays until the user
// picks an entry.
class IntegrationsStepView : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *terminalKey = "editor.terminal";
    static constexpr const char *editorKey = "editor.command";

    explicit IntegrationsStepView(QWidget *parent = nullptr);

    static QStringList terminals();
    static const QStringList &editors();

    QComboBox *terminalPicker() const { return m_terminal; }
    QButtonGroup *editorPicker() const { return m_editor; }
    // Under the picker while the chosen terminal is not installed.
    QLabel *terminalWarning() const { return m_terminalWarning; }
    QString shownTerminal() const;
    QString shownEditor() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void styleSegments();
    void showTerminalWarning();

    QComboBox *m_terminal = nullptr;
    QButtonGroup *m_editor = nullptr;
    QLabel *m_terminalWarning = nullptr;
};
