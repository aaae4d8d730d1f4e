#pragma once
// What the application object needs to know of the local participant. The
// shell sits below the meeting core, so the core's participant table hands
// itself over through this interface (CMeetingApp::SetLocalUserSource).

#include <cstdint>
#include <string>

class ILocalUserSource
{
public:
    // 0 before the server has assigned one. May be read off the UI thread (a
    // bus item built on the media client's thread), so it must be safe there.
    virtual uint32_t GetLocalUserID() const = 0;
    // UI thread only.
    virtual std::string GetLocalNickNameUtf8() const = 0;
    // Role 2 (listen-only); UI thread only.
    virtual bool IsLocalUserAudit() const = 0;

protected:
    ~ILocalUserSource() = default;
};
