#pragma once

#include "CSignal.h"

#include <functional>
#include <string>
#include <vector>

// A receiver that writes "<name>:<argument>" into a shared log for every call,
// and runs an optional action inside the slot.
class Recorder : public CSignalReceiver {
public:
    Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void OnPing() {
        m_log.push_back(m_name);
        if (m_action) m_action();
    }
    void OnText(std::string text) {
        m_log.push_back(m_name + ":" + text);
        text = "changed by " + m_name;  // must reach no other slot
        if (m_action) m_action();
    }
    void OnThree(int a, bool b, std::string c) { m_log.push_back(m_name + ":" + std::to_string(a) + (b ? "t" : "f") + c); }

    std::function<void()> m_action;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};
