/*
 * Checks that member tasks call their target with the argument copies they were made with. Service
 * is both worker and target: its members append to m_calls on the worker thread, and Finish,
 * posted last, sets m_done so that the test reads the vector only after the calls before it.
 */
#include "CMemberStringTask.h"
#include "CMemberTask.h"
#include "CWorkerThread.h"
#include "TestTasks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Service : public CWorkerThread {
public:
    Service() { Start(); }
    // Ends the thread while m_calls and m_done still exist; they are destroyed after this body.
    ~Service() override { Shutdown(); }

    std::vector<std::string> m_calls;
    CSyncEvent m_done{true};

    int OnRequest(int id) {
        m_calls.push_back("request " + std::to_string(id));
        return 1;  // ignored
    }
    void OnFetch(const std::string& url) { m_calls.push_back("fetch " + url); }
    void OnUpload(int id, const std::string& path, std::string name) {
        m_calls.push_back("upload " + std::to_string(id) + " " + path + " " + name);
    }
    void Finish() { m_done.Set(); }
};

TEST(MemberTask, CallsTheMemberWithItsOwnCopies) {
    Service service;
    char buffer[16];
    std::strcpy(buffer, "a.txt");
    service.PostTask(MakeMemberTask(&service, &Service::OnRequest, 7));
    service.PostTask(MakeMemberStringTask(&service, &Service::OnFetch, "http://127.0.0.1/ip"));
    // CMemberTaskStored keeps the const char* as a std::string.
    service.PostTask(MakeMemberTask(&service, &Service::OnUpload, 3, static_cast<const char*>(buffer), std::string("n")));
    std::strcpy(buffer, "changed");  // the task keeps its own copy of the text
    service.PostTask(MakeMemberTask(&service, &Service::Finish));
    service.m_done.Wait();
    EXPECT_EQ(service.m_calls,
              (std::vector<std::string>{"request 7", "fetch http://127.0.0.1/ip", "upload 3 a.txt n"}));
}

}  // namespace
