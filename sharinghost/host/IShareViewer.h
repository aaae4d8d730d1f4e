#pragma once

// One viewer connection, supplied and owned by the caller. The host calls these in
// slot order; every send gets the viewer id (or 0), the bytes and their length, the
// bytes are valid only during the call and the result is not looked at. The
// host's own per-viewer fields live in the host (keyed by viewer id), not here.
class IShareViewer {
public:
    virtual int SendVersion(int viewerId, const char* bytes, int length) = 0;       // slot 0
    virtual int Reserved(int viewerId, const char* bytes, int length) = 0;          // slot 1, never called
    virtual int SendHostInit(int viewerId, const char* bytes, int length) = 0;      // slot 2
    virtual int SendHostInfo(int viewerId, const char* bytes, int length) = 0;      // slot 3
    virtual int SendFullScreenFlag(int viewerId, const char* bytes, int length) = 0; // slot 4
    virtual int SendUpdate(int zero, const char* bytes, int length) = 0;            // slot 5
    virtual bool IsReady() = 0;                                                     // slot 6
    virtual int SendScreenSize(int zero, const char* bytes, int length) = 0;        // slot 7

protected:
    ~IShareViewer() = default;
};
