#pragma once
// The COM status codes and base types the component layer and its servers use,
// with the values Windows gives them, so results compare across libraries.

#include <cstdint>

// The foundation's worker thread declares the same HRESULT, S_OK and E_FAIL
// for itself; whichever header comes first wins, with the same values.
#ifndef TESSALY_HRESULT_DEFINED
#define TESSALY_HRESULT_DEFINED
#endif
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT MakeHresult(std::uint32_t value) { return static_cast<HRESULT>(value); }

#ifndef S_OK
constexpr HRESULT S_OK = 0;
#define S_OK S_OK
#endif
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003u);
#ifndef E_FAIL
constexpr HRESULT E_FAIL = MakeHresult(0x80004005u);
#define E_FAIL E_FAIL
#endif
constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154u);
constexpr HRESULT REGDB_E_WRITEREGDB = MakeHresult(0x80040151u);
constexpr HRESULT REGDB_E_READREGDB = MakeHresult(0x80040150u);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x8004018Au);
constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9u);
constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201u);
