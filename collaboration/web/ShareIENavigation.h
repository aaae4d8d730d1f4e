#pragma once

// The shared web page's rules for the browser's events, as pure functions:
// what happens to a navigation and to a new window, given whether the local
// participant drives the page (operate) or follows somebody else's.
//
// The browser reports flags 0 only for what the panel itself asked for (with
// its redirects and inner frames); link clicks, forms, history and scripts
// report nonzero. So a follower cancels every nonzero navigation and stays on
// exactly the pages the sharer published.
namespace ShareIENavigation {

enum class NavigationAction {
    Cancel,          // the page stays where it is
    Allow,           // let it load, nothing else
    AllowAndPublish  // let it load; the address becomes the shared one
};

NavigationAction Decide(bool operate, int flags, bool topLevelFrame);

// A new window never opens; the driver's own click (flags 6) loads the
// address in the panel instead, which then publishes it like any navigation.
bool OpenNewWindowInPanel(bool operate, int flags);

}  // namespace ShareIENavigation
