#pragma once
// IDispatch over a table: each row gives a member's dispatch id, its name,
// how many arguments it takes and the function that unpacks them and calls
// the member. GetIDsOfNames and Invoke walk the table, so a dual interface
// answers by id what it answers through its virtual slots.

#include "Dispatch.h"

#include <span>

// The arguments of one call, read in the member's own order (0 is the first
// argument) with the usual automation widening; a read that does not fit
// remembers which argument failed.
class DispatchArguments
{
public:
    explicit DispatchArguments(const DISPPARAMS& params) : m_params(params) {}

    unsigned Count() const { return m_params.cArgs; }
    bool Long(unsigned index, std::int32_t& out) const;
    bool Int64(unsigned index, std::int64_t& out) const;
    bool Bool(unsigned index, VARIANT_BOOL& out) const;
    // A null string reads as the empty string; the text is borrowed for the call.
    bool String(unsigned index, BSTR& out) const;
    // A VARIANT_BOOL passed by reference (VT_BOOL | VT_BYREF), not null.
    bool BoolReference(unsigned index, VARIANT_BOOL*& out) const;

    // The failed argument's position in the caller's array (reversed), or -1.
    int FailedPosition() const { return m_failed < 0 ? -1 : static_cast<int>(m_params.cArgs) - 1 - m_failed; }

private:
    const VARIANT* At(unsigned index) const;
    bool Fail(unsigned index) const;

    const DISPPARAMS& m_params;
    mutable int m_failed = -1;
};

struct DispatchEntry
{
    DISPID id;
    const char* name;
    unsigned argumentCount;
    // Returns DISP_E_TYPEMISMATCH when an argument does not read.
    HRESULT (*invoke)(void* self, const DispatchArguments& arguments, VARIANT* result);
};

namespace DispatchTable {

// Names compare without regard to letter case; an unknown name gets
// DISPID_UNKNOWN and the call DISP_E_UNKNOWNNAME. Only the member's own name
// is looked up (count 1); named arguments are not offered.
HRESULT GetIDsOfNames(std::span<const DispatchEntry> table, const char16_t* const* names, unsigned count,
                      DISPID* ids);

// DISP_E_MEMBERNOTFOUND for an id not in the table or a call that is not a
// method call, DISP_E_BADPARAMCOUNT for a wrong number of arguments,
// DISP_E_PARAMNOTFOUND for named arguments, otherwise what the member returns.
HRESULT Invoke(void* self, std::span<const DispatchEntry> table, DISPID id, std::uint16_t flags,
               const DISPPARAMS* params, VARIANT* result, unsigned* argumentError);

} // namespace DispatchTable
