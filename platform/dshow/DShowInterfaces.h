#pragma once
// The DirectShow interfaces between filters, pins, allocators and samples, as
// far as a transform filter and its test graph need them.

#include "CMediaType.h"
#include "DShowTypes.h"
#include "IUnknown.h"
#include "MediaGuids.h"

#include <cstdint>
#include <string>

struct IMediaSample : IUnknown
{
    virtual HRESULT GetPointer(std::uint8_t** buffer) = 0;
    virtual std::int32_t GetSize() = 0;
    // S_OK with both times, VFW_S_NO_STOP_TIME with the start only, VFW_E_SAMPLE_TIME_NOT_SET.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    // A null start clears the times; a null end sets the start only.
    virtual HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* end) = 0;
    virtual HRESULT IsSyncPoint() = 0; // S_OK yes, S_FALSE no
    virtual HRESULT SetSyncPoint(bool sync) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(bool preroll) = 0;
    virtual std::int32_t GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(std::int32_t length) = 0;
    // S_OK and a copy when the sample carries a new media type, S_FALSE when not.
    virtual HRESULT GetMediaType(CMediaType* type) = 0;
    virtual HRESULT SetMediaType(const CMediaType* type) = 0; // null clears
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(bool discontinuity) = 0;
    virtual HRESULT GetMediaTime(std::int64_t* start, std::int64_t* end) = 0; // VFW_E_MEDIA_TIME_NOT_SET
    virtual HRESULT SetMediaTime(const std::int64_t* start, const std::int64_t* end) = 0;

protected:
    ~IMediaSample() = default;
};

struct IMemAllocator : IUnknown
{
    virtual HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, std::uint32_t flags) = 0;

protected:
    ~IMemAllocator() = default;
};

struct IPin : IUnknown
{
    // On an output pin: find a type both sides accept and connect to `receivePin`.
    virtual HRESULT Connect(IPin* receivePin, const CMediaType* type) = 0;
    // On an input pin: accept or refuse the connection in `type`.
    virtual HRESULT ReceiveConnection(IPin* connector, const CMediaType& type) = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectionMediaType(CMediaType* type) = 0; // VFW_E_NOT_CONNECTED
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    virtual HRESULT QueryId(std::string* id) = 0;
    virtual HRESULT QueryAccept(const CMediaType& type) = 0; // S_OK or S_FALSE

protected:
    ~IPin() = default;
};

struct IMemInputPin : IUnknown
{
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, bool readOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) = 0; // E_NOTIMPL: none
    virtual HRESULT Receive(IMediaSample* sample) = 0;

protected:
    ~IMemInputPin() = default;
};

struct IPersist : IUnknown
{
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
    ~IPersist() = default;
};

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct IMediaFilter : IPersist
{
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(std::uint32_t timeoutMs, FILTER_STATE* state) = 0;

protected:
    ~IMediaFilter() = default;
};

struct IBaseFilter : IMediaFilter
{
    virtual int GetPinCount() = 0;
    virtual HRESULT GetPin(int index, IPin** pin) = 0; // VFW_S_NO_MORE_ITEMS past the last
    virtual HRESULT FindPin(const std::string& id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(std::string* name) = 0;

protected:
    ~IBaseFilter() = default;
};

struct IAMovieSetup : IUnknown
{
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;

protected:
    ~IAMovieSetup() = default;
};
