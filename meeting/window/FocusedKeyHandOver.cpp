#include "FocusedKeyHandOver.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

bool FocusedKeyHandOver::IsDialogManagerKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void FocusedKeyHandOver::Give(const QKeyEvent& key, QWidget* control, QWidget& window)
{
    if (!control || control == &window || qobject_cast<QDialog*>(control) || m_pKey)
        return;
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
    QWidget* parent = control->parentWidget();
    m_pKey = &copy;
    m_pControl = control;
    if (parent)
        parent->installEventFilter(&window);
    QCoreApplication::sendEvent(control, &copy);
    if (parent)
        parent->removeEventFilter(&window);
    m_pKey = nullptr;
    m_pControl = nullptr;
}
