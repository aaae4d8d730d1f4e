/*
 * Turns the movie's request text into calls on the sink. DispatchRequest parses the text into a
 * name and arguments, Dispatch looks the name up in kMovieCalls and checks the argument count, and
 * the row's action converts the arguments and calls the sink. A false result means that the sink
 * was not called.
 */
#include "WhiteboardMovieCalls.h"

#include "FlashXml.h"
#include "IWhiteboardMovieSink.h"

#include <array>

namespace {

using Args = std::vector<AMFVariant>;
using Action = void (*)(const Args&, IWhiteboardMovieSink&);

struct MovieCall {
    std::string_view name;
    // Has to cover the highest index the action reads, since the actions index without a check:
    // OnMediaChange reads a[3], so its row says 4. Further arguments are accepted.
    size_t leastArguments;
    Action action;
};

// "OnWBChange" carries one change record per argument: one at least.
constexpr std::array kMovieCalls = {
    MovieCall{"createcomplete", 0, [](const Args&, IWhiteboardMovieSink& s) { s.OnCreateComplete(); }},
    MovieCall{"OnGoPage", 1, [](const Args& a, IWhiteboardMovieSink& s) { s.OnGoPage(a[0]); }},
    MovieCall{"OnPageDown", 1, [](const Args& a, IWhiteboardMovieSink& s) { s.OnPageDown(a[0]); }},
    MovieCall{"ZoomInfo", 2, [](const Args& a, IWhiteboardMovieSink& s) { s.OnZoomInfo(a[0].AsUInt(), a[1].AsDouble()); }},
    MovieCall{"OnWBMaxSize", 0, [](const Args&, IWhiteboardMovieSink& s) { s.OnMaxSize(); }},
    MovieCall{"OnWBChange", 1,
              [](const Args& a, IWhiteboardMovieSink& s) {
                  // Three records in one call become three OnChange calls, in the order of the
                  // arguments.
                  for (const AMFVariant& record : a)
                      s.OnChange(record);
              }},
    MovieCall{"OnLaserChange", 1, [](const Args& a, IWhiteboardMovieSink& s) { s.OnLaserChange(a[0]); }},
    MovieCall{"OnMediaChange", 4,
              [](const Args& a, IWhiteboardMovieSink& s) {
                  s.OnMediaChange(a[0].AsUInt(), a[1].AsString(), a[2].AsDouble(), a[3].AsBool());
              }},
    MovieCall{"OnWBScroll", 2, [](const Args& a, IWhiteboardMovieSink& s) { s.OnScroll(a[0].AsDouble(), a[1].AsDouble()); }},
    MovieCall{"gotoStep", 2, [](const Args& a, IWhiteboardMovieSink& s) { s.OnGotoStep(a[0].AsInt(), a[1].AsInt()); }},
    MovieCall{"OpenFile", 0, [](const Args&, IWhiteboardMovieSink& s) { s.OnOpenFile(); }},
    MovieCall{"RequestOperate", 0, [](const Args&, IWhiteboardMovieSink& s) { s.OnRequestOperate(); }},
    MovieCall{"CatchScreen", 0, [](const Args&, IWhiteboardMovieSink& s) { s.OnCatchScreen(); }},
};

// The match is exact, including case. The result points into the constant table, so it stays valid
// and nobody frees it.
const MovieCall* Find(std::string_view name)
{
    for (const MovieCall& call : kMovieCalls) {
        if (call.name == name)
            return &call;
    }
    return nullptr;
}

} // namespace

bool WhiteboardMovieCalls::Dispatch(std::string_view name, const std::vector<AMFVariant>& args, IWhiteboardMovieSink& sink)
{
    const MovieCall* call = Find(name);
    // The count is checked before the action runs: "ZoomInfo" with one argument stops here instead
    // of reading a[1].
    if (!call || args.size() < call->leastArguments)
        return false;
    call->action(args, sink);
    return true;
}

bool WhiteboardMovieCalls::DispatchRequest(const std::string& request, IWhiteboardMovieSink& sink)
{
    std::string name;
    std::vector<AMFVariant> args;
    if (!ParseFlashInvoke(request, name, args))
        return false;
    return Dispatch(name, args, sink);
}

std::vector<std::string_view> WhiteboardMovieCalls::Names()
{
    // The views point at the table's string literals, so they outlive the returned vector.
    std::vector<std::string_view> names;
    for (const MovieCall& call : kMovieCalls)
        names.push_back(call.name);
    return names;
}
