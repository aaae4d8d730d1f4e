/*
 * Answers questions about windows by asking the X server anew on each call; only the display, the
 * root and the atoms are kept, so no window state can go stale here. State, process id and title
 * are read from the client that ClientOf finds inside a frame, while rectangles and shapes belong
 * to the window passed in. TopLevelOf goes the other way, up to the child of the root, and serves
 * the focus and restore calls. WindowAtPoint combines stacking order, viewability, rectangle and
 * shape. The display is borrowed and must outlive the object.
 */
#include "XWindowQueries.h"

#include "XScreenConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

// IconicState of ICCCM's WM_STATE.
constexpr long kIconicState = 3;

} // namespace

// With only_if_exists False the server creates missing atoms, so they are valid even if no client
// has used the names yet.
XWindowQueries::XWindowQueries(Display* display)
    : m_pDisplay(display)
    , m_root(DefaultRootWindow(display))
    , m_wmState(XInternAtom(display, "WM_STATE", False))
    , m_netWmPid(XInternAtom(display, "_NET_WM_PID", False))
    , m_netWmName(XInternAtom(display, "_NET_WM_NAME", False))
    , m_utf8String(XInternAtom(display, "UTF8_STRING", False))
{
    // Windows vanish at any time; every query checks its own status, so no call
    // here syncs for errors, but the recording handler must be the one installed.
    XErrorTrap install(display);
}

std::vector<Window> XWindowQueries::TopLevelWindows() const
{
    std::vector<Window> out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_pDisplay, m_root, &root, &parent, &children, &count))
        return out;
    // XQueryTree lists bottom to top.
    for (unsigned i = count; i-- > 0;)
        out.push_back(children[i]);
    // Xlib allocates the child list, and a childless window gives a null one.
    if (children)
        XFree(children);
    return out;
}

bool XWindowQueries::Geometry(Window window, ScreenRect& out) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_pDisplay, window, &attributes))
        return false;
    // The attributes give a position relative to the parent, which for a framed client is the
    // frame. Translating the window's own (0, 0) to the root works at any nesting depth.
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_pDisplay, window, m_root, 0, 0, &x, &y, &child))
        return false;
    // The border belongs to the window on screen.
    const int b = attributes.border_width;
    // The translated origin lies inside the border: origin (100, 50), size 200 x 100 and border 2
    // give { 98, 48, 302, 152 }.
    out = { x - b, y - b, x + attributes.width + b, y + attributes.height + b };
    return true;
}

bool XWindowQueries::TopLevelPlacement(Window window, bool& shown, ScreenRect& out) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_pDisplay, window, &attributes))
        return false;
    // A child of the root has its position in root coordinates already.
    shown = attributes.map_state == IsViewable;
    const int b = attributes.border_width;
    // Here x and y are already the border's outer corner, so both borders are added on the far
    // side: x 98, width 200 and border 2 give right 302, as Geometry does.
    out = { attributes.x, attributes.y, attributes.x + attributes.width + 2 * b, attributes.y + attributes.height + 2 * b };
    return true;
}

bool XWindowQueries::IsShown(Window window) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_pDisplay, window, &attributes))
        return false;
    return attributes.map_state == IsViewable;
}

bool XWindowQueries::HasProperty(Window window, Atom atom) const
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 transfers no data. The type alone tells the answer, since a missing property
    // reports None.
    const int status = XGetWindowProperty(m_pDisplay, window, atom, 0, 0, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

Window XWindowQueries::ClientOf(Window window) const
{
    // A client has WM_STATE (set by a window manager) or _NET_WM_PID (set by the
    // client); a frame holds its client one or two levels down.
    if (HasProperty(window, m_wmState) || HasProperty(window, m_netWmPid))
        return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_pDisplay, window, &root, &parent, &children, &count))
        return window;
    Window found = window;
    // The list runs bottom to top, so the top-most child is tried first and the first match ends
    // the loop. Without a match the window itself is returned, so callers always have a window to
    // query.
    for (unsigned i = count; i-- > 0 && found == window;) {
        if (HasProperty(children[i], m_wmState) || HasProperty(children[i], m_netWmPid))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

bool XWindowQueries::IsIconic(Window window) const
{
    const Window client = ClientOf(window);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    // Xlib delivers 32-bit properties as an array of long, even where long has 64 bits, hence the
    // cast below. The state is the first item.
    if (XGetWindowProperty(m_pDisplay, client, m_wmState, 0, 2, False, m_wmState, &type, &format, &items, &after,
                           &data)
            == Success
        && data && format == 32 && items >= 1)
        iconic = reinterpret_cast<long*>(data)[0] == kIconicState;
    if (data)
        XFree(data);
    return iconic;
}

std::uint32_t XWindowQueries::ProcessId(Window window) const
{
    const Window client = ClientOf(window);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::uint32_t pid = 0;
    // Asking for XA_CARDINAL makes a property of another type come back with no items, which
    // leaves pid at 0.
    if (XGetWindowProperty(m_pDisplay, client, m_netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data)
            == Success
        && data && format == 32 && items == 1)
        pid = static_cast<std::uint32_t>(reinterpret_cast<unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    return pid;
}

std::string XWindowQueries::Title(Window window) const
{
    const Window client = ClientOf(window);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so at most 4096 bytes of title are read. With format 8,
    // items is the byte count, and the text needs no terminator.
    if (XGetWindowProperty(m_pDisplay, client, m_netWmName, 0, 1024, False, m_utf8String, &type, &format, &items,
                           &after, &data)
            == Success
        && data && format == 8)
        title.assign(reinterpret_cast<char*>(data), items);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    // Reached when _NET_WM_NAME is missing, empty or not of type UTF8_STRING.
    char* name = nullptr;
    if (XFetchName(m_pDisplay, client, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

Window XWindowQueries::TopLevelOf(Window window) const
{
    Window current = window;
    // Climbs one parent at a time until the parent is the root. The root itself, 0, or a window
    // that vanishes during the climb gives 0.
    while (current && current != m_root) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_pDisplay, current, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == m_root)
            return current;
        current = parent;
    }
    return 0;
}

Window XWindowQueries::FocusWindow() const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_pDisplay, &focus, &revert);
    // None and PointerRoot are special focus values, not windows that could be queried.
    if (focus == None || focus == PointerRoot || focus == m_root)
        return 0;
    return TopLevelOf(focus);
}

bool XWindowQueries::ShapeRects(Window window, std::vector<ScreenRect>& out) const
{
    // Cleared first, so a false result never leaves rectangles from an earlier call.
    out.clear();
    int event = 0, error = 0;
    if (!XShapeQueryExtension(m_pDisplay, &event, &error))
        return false;
    Bool boundingShaped = False, clipShaped = False;
    int xb = 0, yb = 0, xc = 0, yc = 0;
    unsigned wb = 0, hb = 0, wc = 0, hc = 0;
    if (!XShapeQueryExtents(m_pDisplay, window, &boundingShaped, &xb, &yb, &wb, &hb, &clipShaped, &xc, &yc, &wc,
                            &hc)
        || !boundingShaped)
        return false;
    ScreenRect outer;
    if (!Geometry(window, outer))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_pDisplay, window, &attributes))
        return false;
    // Shape rectangles are relative to the window's origin inside its border.
    const int ox = outer.left + attributes.border_width;
    const int oy = outer.top + attributes.border_width;
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(m_pDisplay, window, ShapeBounding, &count, &ordering);
    // With an outer corner of (100, 50) and border 2 the origin is (102, 52), so a shape rectangle
    // at (10, 0) of 30 x 20 becomes { 112, 52, 142, 72 }.
    for (int i = 0; i < count; ++i)
        out.push_back({ ox + rects[i].x, oy + rects[i].y, ox + rects[i].x + rects[i].width,
                        oy + rects[i].y + rects[i].height });
    if (rects)
        XFree(rects);
    return true;
}

Window XWindowQueries::WindowAtPoint(int x, int y) const
{
    // The list runs from the top down, so the first window that holds the point is the one seen
    // there.
    for (Window w : TopLevelWindows()) {
        ScreenRect r;
        if (!IsShown(w) || !Geometry(w, r) || !r.Contains(x, y))
            continue;
        std::vector<ScreenRect> shape;
        // An unshaped window returns false and its rectangle decides. For a shaped one a point in
        // a hole falls through to the windows below.
        if (ShapeRects(w, shape)) {
            bool inside = false;
            for (const ScreenRect& s : shape)
                inside = inside || s.Contains(x, y);
            if (!inside)
                continue;
        }
        return w;
    }
    return 0;
}

void XWindowQueries::Restore(Window window) const
{
    XErrorTrap trap(m_pDisplay);
    const Window top = TopLevelOf(window);
    // When no top-level window is found, the given window is mapped as it is.
    const Window client = top ? ClientOf(top) : window;
    // Under ICCCM, mapping the client asks the window manager to end the iconic state; the frame
    // is raised after it.
    XMapRaised(m_pDisplay, client);
    if (top && top != client)
        XMapRaised(m_pDisplay, top);
    XFlush(m_pDisplay);
}
