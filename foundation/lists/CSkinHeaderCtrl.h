#pragma once

#include <QHeaderView>

// The header of the painted lists: a stretched background strip, an edge image
// at each item's sides and the caption centred in the skin's "default" font.
class CSkinHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CSkinHeaderCtrl(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
