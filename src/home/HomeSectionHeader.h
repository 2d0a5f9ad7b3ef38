#pragma once

#include "home/HomeSection.h"

#include <QWidget>

class HomeViewModel;
class QAbstractButton;

// The header of one foldable home section: the fold button (chevron, symbol,
// title), the section's filter bar, the fold-all button of the active
// projects and the count badge.
class HomeSectionHeader : public QWidget
{
    Q_OBJECT
public:
    // `count` is the number the badge shows (the rows' count of the section).
    HomeSectionHeader(HomeSection section, HomeViewModel *model, qint64 count, QWidget *parent = nullptr);

    QAbstractButton *foldButton() const { return m_fold; }
    QAbstractButton *foldAllButton() const { return m_foldAll; }
    QWidget *filterBar() const { return m_filterBar; }
    qint64 count() const { return m_count; }

private:
    QAbstractButton *m_fold = nullptr;
    QAbstractButton *m_foldAll = nullptr;
    QWidget *m_filterBar = nullptr;
    qint64 m_count = 0;
};
