/*
 * Stop() ends the child before its folder is deleted, and Launch() calls Stop() first, so each
 * launch begins with a new folder and port.
 */
#include "ListeningProcess.h"

void ListeningProcess::Stop()
{
    m_process.Stop();
    m_port = 0;
    m_dir.reset();
}

bool ListeningProcess::Launch(const std::string& program, const Arguments& arguments)
{
    Stop();
    m_dir = std::make_unique<TempDir>("tessaly-" + program + "-");
    if (!m_dir->Valid())
        return false;
    m_port = m_process.StartListening(
        program, [&](uint16_t port) { return arguments(*m_dir, port); }, m_dir->File("output.log").string());
    return m_port != 0;
}
