#pragma once

#include <QList>
#include <QWidget>

class QLabel;

// A live sample of the current theme: its three backgrounds, three text
// colours, six GTD state colours, four status colours and a sample task
// row, on the theme's background. Follows every theme change.
class ThemePreview : public QWidget
{
    Q_OBJECT

public:
    explicit ThemePreview(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *addGroupTitle(const QString &title);
    void applyColors();

    QList<QLabel *> m_groupTitles;
    QList<QWidget *> m_dividers;
    QLabel *m_primaryText = nullptr;
    QLabel *m_secondaryText = nullptr;
    QLabel *m_tertiaryText = nullptr;
};
