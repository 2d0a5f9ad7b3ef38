#pragma once

#include <QAbstractButton>

#include <optional>

// A flat button of a tab or scope row: a symbol, a label and, when given, a
// count in parentheses in a smaller secondary text; the chosen one sits on a
// rounded accent background.
class SymbolTabButton : public QAbstractButton
{
    Q_OBJECT

public:
    SymbolTabButton(const QString &symbol, const QString &label, QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    // Shown only when 1 or more.
    void setCount(int count);
    QString countText() const;
    // Sizes in pixels before the font scale: symbol, label, and the
    // padding left and right, above and below.
    void setMetrics(int symbolSize, int fontSize, int hPadding, int vPadding, QFont::Weight weight);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    QFont countFont() const;

    QString m_symbol;
    bool m_chosen = false;
    bool m_hovered = false;
    int m_count = 0;
    int m_symbolSize = 12;
    int m_fontSize = 12;
    int m_hPadding = 12;
    int m_vPadding = 6;
    QFont::Weight m_weight = QFont::Medium;
};
