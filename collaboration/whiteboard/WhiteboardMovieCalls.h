#pragma once
// The movie's calls to its host, as one table: name, the least number of
// arguments its action reads, and the action. A call with fewer arguments
// than its row reads, or with a name not in the table, does nothing.

#include "AMFVariant.h"

#include <string>
#include <string_view>
#include <vector>

class IWhiteboardMovieSink;

class WhiteboardMovieCalls
{
public:
    // Hands the call to the sink; false when it was ignored.
    static bool Dispatch(std::string_view name, const std::vector<AMFVariant>& args, IWhiteboardMovieSink& sink);
    // The same for the movie's request text (ExternalInterface XML).
    static bool DispatchRequest(const std::string& request, IWhiteboardMovieSink& sink);

    // The names the movie may call, in table order.
    static std::vector<std::string_view> Names();
};
