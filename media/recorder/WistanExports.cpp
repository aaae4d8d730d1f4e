// The library's only C entry point: the record device. The seams tests drive
// live in a test-only build of the library (tests/WistanTestSeams.cpp), so a
// caller of the shipped library sees nothing but CreateRecordDevice.

#include "CRecordDevice.h"
#include "WistanDevice.h"

#include <new>

namespace {
CRecordDevice* g_pDevice = nullptr;

// The device lives until the library leaves the process.
struct DeviceOwner {
    ~DeviceOwner() { delete g_pDevice; }
} g_owner;
}

CRecordDevice* ExistingRecordDevice()
{
    return g_pDevice;
}

extern "C" __attribute__((visibility("default"))) IRecordDevice* CreateRecordDevice()
{
    if (!g_pDevice)
        g_pDevice = new (std::nothrow) CRecordDevice;
    return g_pDevice;
}
