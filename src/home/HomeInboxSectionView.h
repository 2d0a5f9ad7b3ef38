#pragma once

#include <QWidget>

class HomeViewModel;
class QLabel;

// The inbox section of the home page: its title ("Inbox 3" or "Inbox Zero"),
// then while loading a spinner row, else the squares of the enabled sources
// in a centred flow, the drag hint and, without sources, a pointer to the
// settings.
class HomeInboxSectionView : public QWidget
{
    Q_OBJECT
public:
    HomeInboxSectionView(HomeViewModel *model, std::function<void(const QString &sourceId)> openSource,
                         QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title;
};
