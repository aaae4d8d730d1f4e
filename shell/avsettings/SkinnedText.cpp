/*
 * Writes the text through the skin item or else through QAbstractButton; any other control stays
 * unchanged, without notice.
 */
#include "SkinnedText.h"

#include "SkinKit.h"

#include <QAbstractButton>

void SetSkinnedText(QWidget* control, const QString& item, const QString& text)
{
    if (dsSetDrawItemValue(control, item, text, 1))
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}
