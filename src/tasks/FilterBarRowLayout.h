#pragma once

#include <QLayout>
#include <QList>

// The filter bar's row of controls: left to right in their preferred sizes,
// wrapping onto another line where the width runs out, so every control
// stays whole in a narrow window. Items are placed in insertion order.
class FilterBarRowLayout : public QLayout
{
    Q_OBJECT
public:
    FilterBarRowLayout(int spacing, QWidget *parent = nullptr);
    ~FilterBarRowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    // Puts the widgets in this order (all must be in the layout).
    void reorder(const QList<QWidget *> &widgets);
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    // How many of the items the last placing put on the first line (all of
    // them before the first).
    int firstLineCount() const { return m_firstLine < 0 ? count() : m_firstLine; }

Q_SIGNALS:
    // The items were given their places (a new width, a new order).
    void placed();

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
    mutable int m_firstLine = -1;
};
