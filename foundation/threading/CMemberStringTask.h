#pragma once

#include "CMemberTask.h"

#include <string>

// A member task with one text argument, copied, handed to the member by
// const reference (the JSON fetch of the web-service client).
template <typename Target, typename Member>
using CMemberStringTask = CMemberTask<Target, Member, std::string>;

template <typename Target, typename Member>
CRefPtr<CWorkerTask> MakeMemberStringTask(Target* target, Member member, const std::string& text) {
    return MakeMemberTask(target, member, std::string(text));
}
