#pragma once
// A private temporary folder, removed with everything in it on destruction.

#include <filesystem>
#include <string>

class TempDir
{
public:
    // Creates /tmp/<prefix>XXXXXX (or under $TMPDIR). Valid() tells whether it worked.
    explicit TempDir(const std::string& prefix = "tessaly-test-");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Valid() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }
    // Path of a file inside the folder.
    std::filesystem::path File(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};
