#pragma once

#include <QStyledItemDelegate>

// Paints one contact of the contacts picker: the full name, the first
// e-mail address and the organization on the left, a "Select" button on the
// right. A click on the button emits selectClicked with the row.
class ContactRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, EmailRole, OrganizationRole };

    explicit ContactRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the row's "Select" button is drawn.
    static QRect buttonRect(const QRect &row);

Q_SIGNALS:
    void selectClicked(int row);
};
