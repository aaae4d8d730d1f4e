#pragma once
// Result codes of the Windows Media writer operations, with the values the
// recorder compares against.

#include <cstdint>

typedef int32_t HRESULT;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
// The profile asks for something the codec cannot do (size, rate).
constexpr HRESULT NS_E_INVALID_PROFILE = static_cast<HRESULT>(0xC00D0BC6u);
constexpr HRESULT NS_E_INVALID_INPUT_FORMAT = static_cast<HRESULT>(0xC00D0BB8u);
constexpr HRESULT NS_E_INVALID_REQUEST = static_cast<HRESULT>(0xC00D002Bu);
constexpr HRESULT NS_E_FILE_OPEN_FAILED = static_cast<HRESULT>(0xC00D001Du);
constexpr HRESULT NS_E_FILE_WRITE = static_cast<HRESULT>(0xC00D0037u);
// HRESULT_FROM_WIN32(ERROR_DISK_FULL): what a full volume reports.
constexpr HRESULT HRESULT_DISK_FULL = static_cast<HRESULT>(0x80070070u);

constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
