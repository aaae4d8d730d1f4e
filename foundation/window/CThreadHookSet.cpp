/*
 * Turns the Qt events of the application into calls of the hook handlers. InstallHooks puts a
 * Filter on the application object; for each event the filter reads the owner's flags, decides
 * whether this delivery is the one to report, builds a HookMessage where the handler takes one,
 * and calls the handler. Only OnShell and OnCbt can stop an event, by returning true. The filter
 * and the idle connection live as long as m_filter, so RemoveHooks ends both.
 */
#include "CThreadHookSet.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

namespace {

// Qt events under the number of the Windows message they stand for.
struct EventMessage {
    QEvent::Type type;
    UINT message;
    WPARAM wParam;
};

// Activation and deactivation share one message number, as do show and hide; wParam tells them
// apart, 1 for the first and 0 for the second. Button events are missing here because their number
// depends on the button, which MouseMessage looks up.
constexpr EventMessage kEventMessages[] = {
    {QEvent::Polish, 0x0001, 0},             // WM_CREATE: a widget is polished once, before it first shows
    {QEvent::Move, 0x0003, 0},               // WM_MOVE
    {QEvent::Resize, 0x0005, 0},             // WM_SIZE
    {QEvent::WindowActivate, 0x0006, 1},     // WM_ACTIVATE
    {QEvent::WindowDeactivate, 0x0006, 0},
    {QEvent::FocusIn, 0x0007, 0},            // WM_SETFOCUS
    {QEvent::FocusOut, 0x0008, 0},           // WM_KILLFOCUS
    {QEvent::Paint, 0x000F, 0},              // WM_PAINT
    {QEvent::Close, 0x0010, 0},              // WM_CLOSE
    {QEvent::Show, 0x0018, 1},               // WM_SHOWWINDOW
    {QEvent::Hide, 0x0018, 0},
    {QEvent::ContextMenu, 0x007B, 0},        // WM_CONTEXTMENU
    {QEvent::KeyPress, 0x0100, 0},           // WM_KEYDOWN
    {QEvent::KeyRelease, 0x0101, 0},         // WM_KEYUP
    {QEvent::Timer, 0x0113, 0},              // WM_TIMER
    {QEvent::MouseMove, 0x0200, 0},          // WM_MOUSEMOVE
    {QEvent::Wheel, 0x020A, 0},              // WM_MOUSEWHEEL
    {QEvent::Leave, 0x02A3, 0},              // WM_MOUSELEAVE
};

struct ButtonMessages {
    Qt::MouseButton button;
    UINT down, up, doubleClick;
};

constexpr ButtonMessages kButtons[] = {
    {Qt::LeftButton, 0x0201, 0x0202, 0x0203},
    {Qt::RightButton, 0x0204, 0x0205, 0x0206},
    {Qt::MiddleButton, 0x0207, 0x0208, 0x0209},
};

// Codes that tell the message filter handlers where the event happened.
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MENU = 2;

// The event must be one that IsMouse accepts, as the cast is not checked. Moves are answered first
// because they carry no changed button. A right button release gives 0x0205; a button outside
// kButtons, such as a side button, gives 0.
UINT MouseMessage(const QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        return 0x0200;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    for (const ButtonMessages& entry : kButtons) {
        if (entry.button != mouse->button())
            continue;
        if (event->type() == QEvent::MouseButtonPress)
            return entry.down;
        if (event->type() == QEvent::MouseButtonRelease)
            return entry.up;
        return entry.doubleClick;
    }
    return 0;
}

// The wheel is not counted here, so wheel events get their number from kEventMessages and do not
// reach OnMouse.
bool IsMouse(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

// Picks the message number from the most exact source: a WindowMessageEvent brings its own number
// and parameters, mouse events go by button, and the rest are looked up in the table. An event
// found nowhere keeps message 0. The record points to the live event, so a handler must not keep
// it after returning.
HookMessage MakeRecord(QObject* window, QEvent* event)
{
    HookMessage record;
    record.window = window;
    record.event = event;
    if (event->type() == WindowMessageEvent::EventType()) {
        const auto* message = static_cast<const WindowMessageEvent*>(event);
        record.message = message->Message();
        record.wParam = message->WParam();
        record.lParam = message->LParam();
        return record;
    }
    if (IsMouse(event->type())) {
        record.message = MouseMessage(event);
        return record;
    }
    for (const EventMessage& entry : kEventMessages) {
        if (entry.type == event->type()) {
            record.message = entry.message;
            record.wParam = entry.wParam;
        }
    }
    return record;
}

} // namespace

// The object that Qt calls. It is owned by the hook set it refers to, so the reference stays valid
// for its whole life.
class CThreadHookSet::Filter : public QObject
{
public:
    explicit Filter(CThreadHookSet& owner)
        : m_owner(owner)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const unsigned flags = m_owner.m_flags;
        const QEvent::Type type = event->type();
        // Input reaches a top-level QWindow once, before Qt hands it to widgets
        // and up their parents; the input hooks see it there. Keys go on to the
        // focus widget once, which is where keys sent to a widget directly are seen.
        const bool atWindow = watched->isWindowType();
        // With the focus in a text field, the window's copy of a key and the copies passed up to
        // the field's parents are skipped. Without a focus widget the window's copy counts.
        const bool keyOnce = IsKey(type) && (QApplication::focusWidget() ? watched == QApplication::focusWidget() : atWindow);

        // The class filter applies to this hook alone; the others report whatever the class of the
        // object.
        if ((flags & HOOK_CALLWNDPROC) && m_owner.Admits(watched))
            m_owner.OnCallWndProc(MakeRecord(watched, event));
        // Spontaneous events come from the window system, which is the nearest match to messages
        // taken from a queue; events the program sends itself are left out.
        if ((flags & HOOK_GETMESSAGE) && atWindow && event->spontaneous())
            m_owner.OnGetMessage(MakeRecord(watched, event));
        if ((flags & HOOK_KEYBOARD) && keyOnce) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            m_owner.OnKeyboard(static_cast<WPARAM>(key->key()), type == QEvent::KeyRelease ? LPARAM(0x80000000u) : 0);
        }
        // The lParam is the QWindow and not a widget, because mouse events are taken at the
        // window.
        if ((flags & HOOK_MOUSE) && IsMouse(type) && atWindow)
            m_owner.OnMouse(MouseMessage(event), reinterpret_cast<LPARAM>(watched));
        // The system filter is called before the ordinary one, and with a popup open both may get
        // the event. A popup inside a modal dialog counts as a menu, since the popup is tested
        // first.
        if ((flags & (HOOK_MSGFILTER | HOOK_SYSMSGFILTER)) && ((IsMouse(type) && atWindow) || keyOnce)) {
            if ((flags & HOOK_SYSMSGFILTER) && QApplication::activePopupWidget())
                m_owner.OnSysMsgFilter(MakeRecord(watched, event), MSGF_MENU);
            if ((flags & HOOK_MSGFILTER) && QApplication::activePopupWidget())
                m_owner.OnMsgFilter(MakeRecord(watched, event), MSGF_MENU);
            else if ((flags & HOOK_MSGFILTER) && QApplication::activeModalWidget())
                m_owner.OnMsgFilter(MakeRecord(watched, event), MSGF_DIALOGBOX);
        }
        // The widget test must come before the cast. If OnShell returns true, the activation ends
        // here and OnCbt does not hear of it.
        if ((flags & HOOK_SHELL) && type == QEvent::WindowActivate && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            if (m_owner.OnShell(HSHELL_WINDOWACTIVATED, reinterpret_cast<WPARAM>(watched), 0))
                return true;
        }
        // The QWindow behind a widget gets its own copy of these events; the widget is the window here.
        if ((flags & HOOK_CBT) && !atWindow)
            return Cbt(watched, event);
        // Lets the event go on to the older filters and then to its target.
        return false;
    }

private:
    // The result goes straight back to Qt, where true stops the event. Creation, activation and
    // focus pass the window in wParam; closing passes SC_CLOSE there and the window in lParam.
    bool Cbt(QObject* watched, QEvent* event)
    {
        const WPARAM window = reinterpret_cast<WPARAM>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            // The widget already exists at this point, so true withholds the polish event and does
            // not undo the creation.
            return m_owner.OnCbt(HCBT_CREATEWND, window, 0);
        case QEvent::WindowActivate:
            return m_owner.OnCbt(HCBT_ACTIVATE, window, 0);
        case QEvent::FocusIn:
            return m_owner.OnCbt(HCBT_SETFOCUS, window, 0);
        case QEvent::Close:
            if (m_owner.OnCbt(HCBT_SYSCOMMAND, SC_CLOSE, reinterpret_cast<LPARAM>(watched))) {
                // Stopping the event is not enough: a close event starts out accepted, and Qt
                // closes the window unless it is ignored.
                event->ignore(); // the window stays open
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    CThreadHookSet& m_owner;
};

// Constructor and destructor are defined here because m_filter needs the complete Filter type,
// which the header only declares.
CThreadHookSet::CThreadHookSet() = default;

CThreadHookSet::~CThreadHookSet()
{
    RemoveHooks();
}

bool CThreadHookSet::InstallHooks(unsigned flags, const QString& classFilter)
{
    // Done before the checks, so a call that fails also leaves no hooks installed.
    RemoveHooks();
    QCoreApplication* app = QCoreApplication::instance();
    // Qt requires an event filter to live in the same thread as the object it watches.
    if (!app || QThread::currentThread() != app->thread())
        return false;
    // Keeps the ten known flags, 0x1 to 0x200, and drops the rest: 0x401 becomes 0x1.
    m_flags = flags & 0x3FF;
    m_classFilter = classFilter;
    m_filter = std::make_unique<Filter>(*this);
    // Qt runs the filter installed last first, which gives the stacking order of hook sets. Flags
    // and class filter are set by now, so the first event finds them ready.
    app->installEventFilter(m_filter.get());
    if ((m_flags & HOOK_FOREGROUNDIDLE) && QAbstractEventDispatcher::instance()) {
        // The filter is the context object of the connection, so deleting it also disconnects the
        // lambda that holds this.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, m_filter.get(),
                         [this] { OnForegroundIdle(); });
    }
    return true;
}

// Can be called with nothing installed. The application may already be gone when a hook set is
// destroyed late, hence the test before it is used.
void CThreadHookSet::RemoveHooks()
{
    if (m_filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_filter.get());
    m_filter.reset();
    m_flags = 0;
    m_classFilter.clear();
}

// An empty filter admits even a null window; otherwise null is refused. The object's own class
// name must match as a whole: "qmenu" admits a QMenu, but not a derived class with a meta-object
// name of its own.
bool CThreadHookSet::Admits(HWND window) const
{
    if (m_classFilter.isEmpty())
        return true;
    return window && QString::fromLatin1(window->metaObject()->className()).compare(m_classFilter, Qt::CaseInsensitive) == 0;
}
