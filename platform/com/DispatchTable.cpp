/*
 * Serves late-bound calls from a table of members. A caller turns a name into an id with
 * GetIDsOfNames; Invoke then finds the row, checks the argument count and runs the row's function,
 * which reads its values through a DispatchArguments. That reader keeps the first failed index,
 * which Invoke reports as a position in the caller's array after a type mismatch.
 */
#include "DispatchTable.h"

#include <limits>

const VARIANT* DispatchArguments::At(unsigned index) const
{
    if (index >= m_params.cArgs || !m_params.rgvarg)
        return nullptr;
    // With three arguments, index 0 reads rgvarg[2] and index 2 reads rgvarg[0]; the range check
    // above keeps the unsigned subtraction from wrapping.
    return &m_params.rgvarg[m_params.cArgs - 1 - index];
}

bool DispatchArguments::Fail(unsigned index) const
{
    // Only the first failure is kept; returning false lets a reader end with one statement.
    if (m_failed < 0)
        m_failed = static_cast<int>(index);
    return false;
}

bool DispatchArguments::Int64(unsigned index, std::int64_t& out) const
{
    const VARIANT* v = At(index);
    if (!v)
        return Fail(index);
    switch (v->vt) {
    case VT_I4:
        out = v->lVal;
        return true;
    case VT_UI4:
        out = v->ulVal;
        return true;
    case VT_I8:
        out = v->llVal;
        return true;
    default:
        return Fail(index);
    }
}

bool DispatchArguments::Long(unsigned index, std::int32_t& out) const
{
    std::int64_t wide = 0;
    if (!Int64(index, wide))
        return false;
    // A VT_UI4 of 2147483648 reads as Int64 but fails here, instead of wrapping to a negative
    // number.
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        return Fail(index);
    out = static_cast<std::int32_t>(wide);
    return true;
}

bool DispatchArguments::Bool(unsigned index, VARIANT_BOOL& out) const
{
    const VARIANT* v = At(index);
    if (!v)
        return Fail(index);
    if (v->vt == VT_BOOL) {
        out = v->boolVal ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    }
    std::int64_t number = 0;
    if (!Int64(index, number))
        return false;
    out = number ? VARIANT_TRUE : VARIANT_FALSE;
    return true;
}

bool DispatchArguments::String(unsigned index, BSTR& out) const
{
    const VARIANT* v = At(index);
    if (!v || v->vt != VT_BSTR)
        return Fail(index);
    out = v->bstrVal ? v->bstrVal : u"";
    return true;
}

bool DispatchArguments::BoolReference(unsigned index, VARIANT_BOOL*& out) const
{
    const VARIANT* v = At(index);
    // The type has to match exactly, 11 | 0x4000 = 0x400B, because the member gets the caller's
    // own storage to write through.
    if (!v || v->vt != (VT_BOOL | VT_BYREF) || !v->byref)
        return Fail(index);
    out = static_cast<VARIANT_BOOL*>(v->byref);
    return true;
}

namespace {

bool SameName(const char16_t* wide, const char* ascii)
{
    auto lower = [](char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    for (; *wide && *ascii; ++wide, ++ascii)
        if (lower(*wide) != lower(static_cast<unsigned char>(*ascii)))
            return false;
    return *wide == 0 && *ascii == 0;
}

} // namespace

HRESULT DispatchTable::GetIDsOfNames(std::span<const DispatchEntry> table, const char16_t* const* names,
                                     unsigned count, DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    for (unsigned i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    if (count == 0)
        return S_OK;
    if (names[0]) {
        for (const DispatchEntry& entry : table) {
            if (SameName(names[0], entry.name)) {
                ids[0] = entry.id;
                // With two names the first id is still filled in, while the second stays
                // DISPID_UNKNOWN and the call fails.
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchTable::Invoke(void* self, std::span<const DispatchEntry> table, DISPID id, std::uint16_t flags,
                              const DISPPARAMS* params, VARIANT* result, unsigned* argumentError)
{
    const DispatchEntry* found = nullptr;
    for (const DispatchEntry& entry : table)
        if (entry.id == id)
            found = &entry;
    // The flags are a bit set: 3 (method and property get) passes, 2 alone does not.
    if (!found || !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    // DispatchArguments keeps a reference, so this fallback has to live until the member returns.
    const DISPPARAMS none;
    const DISPPARAMS& given = params ? *params : none;
    if (given.cNamedArgs > 0)
        return DISP_E_PARAMNOTFOUND;
    if (given.cArgs != found->argumentCount || (given.cArgs > 0 && !given.rgvarg))
        return DISP_E_BADPARAMCOUNT;
    const DispatchArguments arguments(given);
    // Gives the member a place to write even when the caller wants no result.
    VARIANT ignored;
    const HRESULT hr = found->invoke(self, arguments, result ? result : &ignored);
    if (hr == DISP_E_TYPEMISMATCH && argumentError && arguments.FailedPosition() >= 0)
        *argumentError = static_cast<unsigned>(arguments.FailedPosition());
    return hr;
}
