#include "ShareIENavigation.h"

#include "ExplorerNavigationRules.h"

#include <array>

namespace ShareIENavigation {

namespace {

struct Rule {
    bool operate;
    bool asked;  // flags 0: the panel asked for it
    bool topLevelFrame;
    NavigationAction action;
};

using A = NavigationAction;
constexpr std::array kRules = {
    // Following: only what the panel asked for loads, scripts' and clicks' never.
    Rule{false, true, true, A::Allow},
    Rule{false, true, false, A::Allow},
    Rule{false, false, true, A::Cancel},
    Rule{false, false, false, A::Cancel},
    // Driving: every top-level page is shared; inner frames come with their page.
    Rule{true, true, true, A::AllowAndPublish},
    Rule{true, false, true, A::AllowAndPublish},
    Rule{true, true, false, A::Allow},
    Rule{true, false, false, A::Allow},
};

}  // namespace

NavigationAction Decide(bool operate, int flags, bool topLevelFrame) {
    for (const Rule& rule : kRules)
        if (rule.operate == operate && rule.asked == (flags == 0) && rule.topLevelFrame == topLevelFrame)
            return rule.action;
    return A::Cancel;
}

bool OpenNewWindowInPanel(bool operate, int flags) {
    return operate && flags == ExplorerNavigationRules::kNewWindowUserFlags;
}

}  // namespace ShareIENavigation
