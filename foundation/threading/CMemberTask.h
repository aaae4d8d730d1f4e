#pragma once

#include "CRefPtr.h"
#include "CWorkerTask.h"

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// A task that calls a member function of a target object with copies of the
// arguments it was made with; the function's result is ignored. The target
// is borrowed: it must outlive the task's run (the workers post to themselves
// and stop before they go away). Pointer arguments are borrowed likewise.
template <typename Target, typename Member, typename... Values>
class CMemberTask final : public CWorkerTask {
public:
    CMemberTask(Target* target, Member member, Values... values)
        : m_target(target), m_member(member), m_values(std::move(values)...) {}

    void Run() override {
        std::apply([this](auto&... values) { std::invoke(m_member, m_target, values...); }, m_values);
    }

private:
    Target* m_target;
    Member m_member;
    std::tuple<Values...> m_values;
};

// How a task keeps an argument: by value, and C texts as std::string, since a
// char buffer of the poster may be gone by the time the task runs.
template <typename Value>
using CMemberTaskStored =
    std::conditional_t<std::is_same_v<std::decay_t<Value>, const char*> || std::is_same_v<std::decay_t<Value>, char*>,
                       std::string, std::decay_t<Value>>;

// Makes the task and its first reference at once, ready for PostTask.
template <typename Target, typename Member, typename... Values>
CRefPtr<CWorkerTask> MakeMemberTask(Target* target, Member member, Values&&... values) {
    static_assert(std::is_member_function_pointer_v<Member>, "a member function of the target");
    using Task = CMemberTask<Target, Member, CMemberTaskStored<Values>...>;
    return CRefPtr<CWorkerTask>(new Task(target, member, std::forward<Values>(values)...));
}
