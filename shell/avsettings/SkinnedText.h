#pragma once
// Sets a skinned control's text through its skin draw item; without a skin
// (tests, a skin that lacks the item) the button's own text is set instead.

#include <QString>

class QWidget;

void SetSkinnedText(QWidget* control, const QString& item, const QString& text);
