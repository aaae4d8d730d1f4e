/*
 * Sends a copy of a key straight to one control, with the window filtering the control's parent
 * for the length of the synchronous send.
 */
#include "FocusedKeyHandOver.h"

#include "DialogCode.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

bool FocusedKeyHandOver::IsDialogManagerKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool FocusedKeyHandOver::TakesDialogManagerKeys(QWidget& control)
{
    if (!qobject_cast<QDialog*>(&control))
        return true;
    return (SendMessage(&control, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS) != 0;
}

void FocusedKeyHandOver::Give(const QKeyEvent& key, QWidget* control, QWidget& window)
{
    // A set m_pKey also guards against re-entry: a Give called from within the send returns at
    // once.
    if (!control || control == &window || m_pKey || !TakesDialogManagerKeys(*control))
        return;
    // The native codes go along: a control that passes keys on (the sharing
    // viewer) names them by the window system's keysym.
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                   key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    QWidget* parent = control->parentWidget();
    // Set before the send because the filter recognises the copy by its address, and cleared
    // afterwards because the copy lives on this stack frame.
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
