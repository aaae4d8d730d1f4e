#include "WindowMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

WindowMessageEvent::WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam, MessageRelease release)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam), m_release(release)
{
}

WindowMessageEvent::~WindowMessageEvent()
{
    if (m_release)
        m_release(m_wParam, m_lParam);
}

QEvent::Type WindowMessageEvent::EventType()
{
    // A fixed number rather than a registered one: a loaded library that
    // carries its own copy of this code (libProxy.so, libCalvex.so) must post
    // messages the program's windows recognise, and registerEventType() hands
    // each copy a different number. Registered types count down from
    // QEvent::MaxUser, so this low one never meets them.
    return static_cast<QEvent::Type>(QEvent::User + 0x0C00);
}

bool PostMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam, MessageRelease release)
{
    if (target == nullptr)
        return false;
    // postEvent takes ownership of the event and is safe from any thread.
    QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam, release));
    return true;
}

LRESULT SendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (target == nullptr)
        return 0;

    QThread* targetThread = target->thread();
    if (targetThread == QThread::currentThread()) {
        WindowMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(target, &event);
        return event.Result();
    }
    // A finished thread runs no event loop any more: blocking would never end.
    if (targetThread == nullptr || targetThread->isFinished())
        return 0;

    LRESULT result = 0;
    // The functor runs on the target's thread; if the target is destroyed
    // first, Qt drops the call and releases the waiting caller.
    QMetaObject::invokeMethod(
        target,
        [target, message, wParam, lParam, &result] {
            WindowMessageEvent event(message, wParam, lParam);
            QCoreApplication::sendEvent(target, &event);
            result = event.Result();
        },
        Qt::BlockingQueuedConnection);
    return result;
}

CMessageWindow::CMessageWindow(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

void CMessageWindow::SetHandler(Handler handler)
{
    m_handler = std::move(handler);
}

bool CMessageWindow::event(QEvent* event)
{
    if (event->type() != WindowMessageEvent::EventType())
        return QObject::event(event);
    auto* message = static_cast<WindowMessageEvent*>(event);
    message->MarkTaken();
    if (m_handler)
        message->SetResult(m_handler(message->Message(), message->WParam(), message->LParam()));
    return true;
}
