#include "WindowSubclassFilter.h"

#include "CWindowSubclass.h"

#include <QHash>

namespace {

struct Entry {
    CWindowSubclass* newest = nullptr;
    WindowSubclassFilter* filter = nullptr; // owned; removed with the last object
};

// Created on first use and never destroyed, so windows that unhook while the
// process exits (after static destructors ran) still find it; UI thread only.
QHash<HWND, Entry>& Map()
{
    static auto* map = new QHash<HWND, Entry>;
    return *map;
}

struct CurrentMessage {
    HWND window = nullptr;
    QEvent* event = nullptr;
};

thread_local CurrentMessage g_current;

} // namespace

CWindowSubclass* WindowSubclassFilter::Newest(HWND window)
{
    auto found = Map().find(window);
    return found == Map().end() ? nullptr : found->newest;
}

void WindowSubclassFilter::Link(CWindowSubclass* subclass)
{
    Entry& entry = Map()[subclass->m_window];
    subclass->m_next = entry.newest;
    entry.newest = subclass;
    if (!entry.filter) {
        entry.filter = new WindowSubclassFilter(subclass->m_window);
        subclass->m_window->installEventFilter(entry.filter);
    }
}

void WindowSubclassFilter::Unlink(CWindowSubclass* subclass)
{
    auto found = Map().find(subclass->m_window);
    if (found == Map().end())
        return;
    if (found->newest == subclass) {
        found->newest = subclass->m_next;
        if (!found->newest) {
            // The last object leaves: the window gets its own handling back.
            WindowSubclassFilter* filter = found->filter;
            Map().erase(found);
            subclass->m_window->removeEventFilter(filter);
            // Inside its own destroyed handler the filter cannot delete itself yet.
            if (filter->m_inDestroyed)
                filter->deleteLater();
            else
                delete filter;
        }
    } else {
        for (CWindowSubclass* walk = found->newest; walk; walk = walk->m_next) {
            if (walk->m_next == subclass) {
                walk->m_next = subclass->m_next;
                break;
            }
        }
    }
    subclass->m_next = nullptr;
}

QEvent* WindowSubclassFilter::CurrentEvent(HWND* window)
{
    if (window)
        *window = g_current.window;
    return g_current.event;
}

WindowSubclassFilter::WindowSubclassFilter(HWND window)
    : m_window(window)
{
    // Not a child of the window: the map owns the filter, and the window's
    // destruction must find it to unhook every object first.
    connect(window, &QObject::destroyed, this, [this] { OnWindowDestroyed(); });
}

bool WindowSubclassFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    CWindowSubclass* newest = Newest(m_window);
    if (!newest)
        return false;
    const CurrentMessage saved = g_current;
    g_current = CurrentMessage{m_window, event};
    const bool handled = newest->WindowProc(m_window, event);
    g_current = saved;
    return handled;
}

void WindowSubclassFilter::OnWindowDestroyed()
{
    // Newest first, as at WM_NCDESTROY.
    m_inDestroyed = true;
    const HWND window = m_window;
    while (CWindowSubclass* newest = Newest(window)) {
        newest->PreDetach();
        newest->HookWindow(nullptr);
        newest->PostDetach();
    }
}
