#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The header every page of the main window starts with: its title in one
// size and weight, an optional line below it in the secondary colour, the
// page's own controls at the right, and a divider along the bottom. Colours
// and fonts follow the theme and the font scale.
class PageHeader : public QWidget
{
    Q_OBJECT
public:
    enum class Subtitle { none, shown };
    explicit PageHeader(const QString &title, QWidget *parent = nullptr, Subtitle subtitle = Subtitle::none);

    QLabel *titleLabel() const { return m_title; }
    // The line below the title, for pages built with one.
    QLabel *subtitleLabel() const { return m_subtitle; }
    // A control at the right end, after those added before.
    void addTrailing(QWidget *widget);
    // A "Refresh" symbol button at the right end, named `name`; the page
    // draws its symbol and connects it.
    QToolButton *addRefresh(const QString &name);
    // A line across the page, for the page's own bars under its header.
    static QFrame *divider(QWidget *parent);
    // Room for a page's own row of controls at the right end.
    QHBoxLayout *trailingLayout() const { return m_trailing; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_trailing;
    bool m_restyling = false;
};
