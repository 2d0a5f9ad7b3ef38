#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class NavigationCard;
class QLabel;
class WelcomeStatBox;
class WelcomeViewModel;

// The welcome window: a greeting, five counters of the GTD system, six cards
// that open the other windows and the global shortcuts, under a two-second
// splash with the application's logo. The cards post the window-opening
// notifications; the gear button opens Settings through `openSettings`.
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int splashMs = 2000;

    explicit WelcomeView(std::function<void()> openSettings = {}, QWidget *parent = nullptr);

    WelcomeViewModel *viewModel() const { return m_model; }
    bool isShowingSplash() const;
    QWidget *splash() const { return m_splash; }
    QWidget *mainContent() const { return m_content; }
    const QList<WelcomeStatBox *> &statBoxes() const { return m_stats; }
    const QList<NavigationCard *> &cards() const { return m_cards; }
    // Ends the splash at once (tests, screenshots).
    void skipSplash();
    // The global hotkeys that open the capture window and are grabbed now,
    // as their keys read ("Super+Shift+G"); the footer names them, or
    // nothing when there are none.
    void setGlobalCaptureKeys(const QStringList &keys);
    // The footer's capture hint as shown; empty when hidden.
    QString globalCaptureHint() const;

protected:
    // A theme change recolours the texts.
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildSplash();
    QWidget *buildContent();
    // The content's rows, top to bottom.
    QLayout *buildHeader(QWidget *content);
    QLayout *buildStats(QWidget *content);
    QLayout *buildCards(QWidget *content);
    QLayout *buildFooter(QWidget *content);
    void refresh();

    std::function<void()> m_openSettings;
    WelcomeViewModel *m_model;
    QWidget *m_splash = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_captureHint = nullptr;
    QList<WelcomeStatBox *> m_stats;
    QList<NavigationCard *> m_cards;
};
