#pragma once
// Paints the skin's draw items of list cells (texts, check images, link cells
// and cell styles) and turns a click on a link cell into the item-event
// message to the list window.

#include <QStyledItemDelegate>

class QAbstractItemView;

class SkinItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Model roles that hold a cell's skin data.
    static constexpr int ItemsRole = Qt::UserRole + 3010;  // QVariantMap item -> value
    static constexpr int EventRole = Qt::UserRole + 3011;  // QVariantMap name, style, text
    static constexpr int StyleRole = Qt::UserRole + 3012;  // QString

    // Puts the skin's delegate on a view whose delegate is Qt's default one;
    // a view with a delegate of its own keeps it.
    static void Install(QAbstractItemView* view);

    explicit SkinItemDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QAbstractItemView* m_view;
};
