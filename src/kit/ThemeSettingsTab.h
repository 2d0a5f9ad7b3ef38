#pragma once

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLabel;
class ThemeManager;

// The settings page on which the user picks the colour theme: one radio
// button per available theme (a dot in that theme's own accent colour and
// its name), then a live preview. Picking a theme applies it at once to
// every open window; the selection always shows the manager's current
// theme, also after a change made elsewhere.
class ThemeSettingsTab : public QWidget
{
    Q_OBJECT

public:
    // Uses ThemeManager::shared() unless a manager is given.
    explicit ThemeSettingsTab(ThemeManager *manager = nullptr, QWidget *parent = nullptr);

    // Makes the theme with this id current; an unknown id changes nothing.
    void pick(const QString &themeId);
    QString selectedThemeId() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void showCurrent();
    void applyColors();

    QPointer<ThemeManager> m_manager;
    QButtonGroup *m_choices = nullptr;
    QList<QLabel *> m_captions;
};
