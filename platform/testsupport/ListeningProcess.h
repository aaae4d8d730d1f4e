#pragma once
// A server program run as a child process on a free loopback port, with its
// files in a private temporary folder; the base of the proxy fixtures.

#include "ChildProcess.h"
#include "TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ListeningProcess
{
public:
    virtual ~ListeningProcess() { Stop(); }

    // Ends the program and removes its folder.
    void Stop();

    uint16_t Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

protected:
    using Arguments = std::function<std::vector<std::string>(const TempDir& folder, uint16_t port)>;

    // Makes a fresh folder, starts the program with the arguments made for the
    // chosen port (which may also write files into the folder) and waits until
    // it listens; its output goes to "output.log" there. False on failure.
    bool Launch(const std::string& program, const Arguments& arguments);
    const TempDir* Folder() const { return m_dir.get(); }

private:
    std::unique_ptr<TempDir> m_dir;
    ChildProcess m_process;
    uint16_t m_port = 0;
};
