/*
 * Plain data shared by pins, allocators and the filter mapper, plus the status codes they return.
 * The video records are overlaid on the bytes of a format block, so field order and sizes must
 * stay fixed, which the assertions check at compile time. The setup records hang together by
 * pointer and count: a filter points to its pins, a pin to its media types.
 */
#pragma once
// The DirectShow records and status codes the transform filter uses, with the
// Windows layouts and values (a format block is exchanged as raw bytes).

#include "ComTypes.h"
#include "Guid.h"

#include <cstdint>

using REFERENCE_TIME = std::int64_t; // 100 ns units

struct RECT
{
    std::int32_t left, top, right, bottom;
};

struct BITMAPINFOHEADER
{
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight; // > 0: bottom-up rows for RGB
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct VIDEOINFOHEADER
{
    RECT rcSource;
    RECT rcTarget;
    std::uint32_t dwBitRate;
    std::uint32_t dwBitErrorRate;
    // Frame duration in 100 ns units: 400000 is 40 ms, or 25 frames per second.
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);
// Two 16-byte rectangles, two 4-byte rates and the 8-byte frame time make 48; the 40-byte bitmap
// header then ends at 88.
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

struct ALLOCATOR_PROPERTIES
{
    std::int32_t cBuffers;
    std::int32_t cbBuffer;
    std::int32_t cbAlign;
    std::int32_t cbPrefix;
};

// Filter-mapper registration data.
struct AMOVIESETUP_MEDIATYPE
{
    const CLSID* clsMajorType;
    const CLSID* clsMinorType;
};

struct AMOVIESETUP_PIN
{
    const char* strName;
    bool bRendered;
    bool bOutput;
    bool bZero;
    bool bMany;
    const CLSID* clsConnectsToFilter;
    const char* strConnectsToPin;
    // Number of entries behind lpMediaType; RegisterFilter reads exactly that many.
    unsigned nMediaTypes;
    const AMOVIESETUP_MEDIATYPE* lpMediaType;
};

struct AMOVIESETUP_FILTER
{
    const CLSID* clsID;
    const char* strName;
    std::uint32_t dwMerit;
    unsigned nPins;
    const AMOVIESETUP_PIN* lpPin;
};

constexpr std::uint32_t MERIT_DO_NOT_USE = 0x200000;

// The VFW_S_ codes have the top bit clear and so pass SUCCEEDED; callers that care must compare
// with them by value.
constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
constexpr HRESULT VFW_S_NO_STOP_TIME = 0x00040270;
// The VFW_E_ codes have the top bit set, which is what FAILED tests.
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeHresult(0x80040200u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeHresult(0x80040204u);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeHresult(0x80040207u);
constexpr HRESULT VFW_E_NOT_CONNECTED = MakeHresult(0x80040209u);
constexpr HRESULT VFW_E_BADALIGN = MakeHresult(0x8004020Eu);
constexpr HRESULT VFW_E_NOT_COMMITTED = MakeHresult(0x80040211u);
constexpr HRESULT VFW_E_SIZENOTSET = MakeHresult(0x80040212u);
constexpr HRESULT VFW_E_NOT_FOUND = MakeHresult(0x80040216u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeHresult(0x8004022Au);
constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = MakeHresult(0x80040249u);
constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = MakeHresult(0x80040251u);
constexpr HRESULT VFW_E_TIMEOUT = MakeHresult(0x8004022Eu);
