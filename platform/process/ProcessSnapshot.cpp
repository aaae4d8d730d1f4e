/*
 * Names processes and finds their owner by reading a directory tree laid out like /proc. Take
 * walks the numeric entries and ProgramName handles one pid; both get the name from NameAt, which
 * prefers the exe link and falls back to comm, while OwnerUid scans the status file. Nothing is
 * kept between calls. A process may end between two reads, so a failed read counts as no name or
 * no owner.
 */
#include "ProcessSnapshot.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kDeleted = " (deleted)";

// Accepts nothing but decimal digits, which sorts out entries such as "self" or "meminfo"; "0" is
// turned away as well.
bool ParsePid(const char* text, pid_t* pid)
{
    if (!*text)
        return false;
    long long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (*c - '0');
        // Tested after each digit, so value cannot overflow: 2147483647 passes, 2147483648 does
        // not.
        if (value > 0x7fffffff)
            return false;
    }
    *pid = static_cast<pid_t>(value);
    return value > 0;
}

// Reads a small file whole; false when it cannot be opened.
bool ReadSmallFile(const std::string& path, std::string* text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n < 0)
        return false;
    text->assign(buffer, static_cast<size_t>(n));
    return true;
}

std::string NameAt(const std::string& directory)
{
    char target[4096];
    // readlink adds no terminating zero; n bounds the text instead.
    const ssize_t n = ::readlink((directory + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) {
        std::string_view path(target, static_cast<size_t>(n));
        // A program replaced on disk while it runs still counts as itself.
        if (path.size() > kDeleted.size() && path.substr(path.size() - kDeleted.size()) == kDeleted)
            path.remove_suffix(kDeleted.size());
        // For example, "/opt/Foo (deleted)" is "/opt/Foo" by now and ends up as "foo".
        const size_t slash = path.rfind('/');
        if (slash != std::string_view::npos)
            path.remove_prefix(slash + 1);
        if (!path.empty())
            return ProcessSnapshot::Lower(std::string(path));
    }
    // Other users' programs: the kernel's name of the process (15 characters at most).
    std::string comm;
    if (!ReadSmallFile(directory + "/comm", &comm))
        return {};
    // The kernel ends comm with a newline, which would spoil every comparison with a plain name.
    while (!comm.empty() && comm.back() == '\n')
        comm.pop_back();
    return ProcessSnapshot::Lower(comm);
}

} // namespace

std::string ProcessSnapshot::Lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<ProcessEntry> ProcessSnapshot::Take(const std::string& procRoot)
{
    std::vector<ProcessEntry> processes;
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(procRoot.c_str()), ::closedir);
    if (!directory)
        return processes;
    while (const dirent* entry = ::readdir(directory.get())) {
        pid_t pid = 0;
        if (!ParsePid(entry->d_name, &pid))
            continue;
        // Empty when the process ended after readdir listed it; such an entry is left out.
        std::string name = NameAt(procRoot + "/" + entry->d_name);
        if (!name.empty())
            processes.push_back(ProcessEntry{pid, std::move(name)});
    }
    return processes;
}

std::string ProcessSnapshot::ProgramName(pid_t pid, const std::string& procRoot)
{
    if (pid <= 0)
        return {};
    return NameAt(procRoot + "/" + std::to_string(pid));
}

long long ProcessSnapshot::OwnerUid(pid_t pid, const std::string& procRoot)
{
    if (pid <= 0)
        return -1;
    const std::string path = procRoot + "/" + std::to_string(pid) + "/status";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "re"), std::fclose);
    if (!file)
        return -1;
    char line[512];
    while (std::fgets(line, sizeof line, file.get())) {
        long long real = -1;
        // The space in the format also matches the tab after "Uid:", and the first number on that
        // line is the real uid.
        if (std::sscanf(line, "Uid: %lld", &real) == 1)
            return real;
    }
    return -1;
}
