#pragma once
// Enter and Escape go to the focused control alone: a copy of the key is
// sent to the control while the window, as an event filter on the control's
// parent, stops it there, so no panel's and no window's dialog manager sees
// it (neither closes the window or a panel, nor presses a default button),
// and an edit or a list still gets it. A page (a dialog of its own) gets
// them only when it asks for every key (WM_GETDLGCODE answers
// DLGC_WANTALLKEYS): the sharing viewer does while it holds remote control.

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

class FocusedKeyHandOver
{
public:
    static bool IsDialogManagerKey(int key);
    // Whether `control` gets those keys: any control, and a dialog only when
    // it asks for every key.
    static bool TakesDialogManagerKeys(QWidget& control);
    // Sends a copy of `key` to `control`; `window` filters the control's
    // parent meanwhile. Nothing for no control, the window itself, a dialog
    // that does not ask for every key, or while another key is on its way.
    void Give(const QKeyEvent& key, QWidget* control, QWidget& window);
    // The window's filter: whether `event`, seen at `watched`, is the copy on
    // its way past the control, to be stopped.
    bool Stops(const QObject* watched, const QEvent* event) const
    {
        return event == m_pKey && watched != m_pControl;
    }
    // Whether `event` is the copy on its way.
    bool Carries(const QEvent* event) const { return m_pKey && event == m_pKey; }

private:
    QEvent* m_pKey = nullptr;
    QObject* m_pControl = nullptr;
};
