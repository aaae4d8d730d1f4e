/*
 * Tests name lookup and invocation through a dispatch table. Small handlers read their arguments
 * by position and store them in a Recorder, so a test can see what arrived and in which order.
 * Callers pack arguments last-first, as Automation does, while handlers count from the first, and
 * much of the checking concerns that reversal. The other tests cover the refusal codes, the index
 * reported for a bad argument, and conversions between value types.
 */
#include "DispatchTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// A member table over a recording object: Add(long, long), Name(BSTR),
// Flag(VARIANT_BOOL), Big(__int64).
struct Recorder
{
    std::int32_t sum = 0;
    std::u16string name;
    VARIANT_BOOL flag = VARIANT_FALSE;
    std::int64_t big = 0;
};

HRESULT InvokeAdd(void* self, const DispatchArguments& args, VARIANT* result)
{
    std::int32_t a = 0, b = 0;
    // Position 0 is the member's first argument, wherever it sits in the caller's array. Long also
    // refuses values that do not fit 32 bits, which the out-of-range test relies on.
    if (!args.Long(0, a) || !args.Long(1, b))
        return DISP_E_TYPEMISMATCH;
    static_cast<Recorder*>(self)->sum = a - b; // the order of arguments shows
    *result = MakeLongVariant(a - b);
    return S_OK;
}

HRESULT InvokeName(void* self, const DispatchArguments& args, VARIANT*)
{
    BSTR text = nullptr;
    if (!args.String(0, text))
        return DISP_E_TYPEMISMATCH;
    // Assigning to the string needs a non-null pointer, so this counts on String handing back an
    // empty string for a null BSTR.
    static_cast<Recorder*>(self)->name = text;
    return S_OK;
}

HRESULT InvokeFlag(void* self, const DispatchArguments& args, VARIANT*)
{
    // Converts straight into the recorder's field, so the test sees the stored VARIANT_BOOL
    // exactly as the conversion produced it.
    return args.Bool(0, static_cast<Recorder*>(self)->flag) ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT InvokeBig(void* self, const DispatchArguments& args, VARIANT*)
{
    return args.Int64(0, static_cast<Recorder*>(self)->big) ? S_OK : DISP_E_TYPEMISMATCH;
}

// A row holds the member's id, its name, the number of arguments it takes and its handler. The
// tests use these ids as bare numbers, so renumbering a row means changing them too.
constexpr DispatchEntry kTable[] = {
    {1, "Subtract", 2, InvokeAdd},
    {2, "SetName", 1, InvokeName},
    {3, "SetFlag", 1, InvokeFlag},
    {4, "SetBig", 1, InvokeBig},
};

// Arguments in the member's order, packed last-first as a caller does.
template <size_t N>
DISPPARAMS Pack(std::array<VARIANT, N>& reversed)
{
    // The result points into the given array and copies nothing, so the array must outlive every
    // call made with it.
    DISPPARAMS params;
    params.rgvarg = reversed.data();
    params.cArgs = N;
    return params;
}

TEST(DispatchTableTest, NamesResolveToIdsWithoutRegardToCase)
{
    const struct
    {
        const char16_t* name;
        DISPID id;
        HRESULT hr;
    } cases[] = {
        {u"SetName", 2, S_OK},
        {u"setname", 2, S_OK},
        {u"SETFLAG", 3, S_OK},
        {u"SetNam", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
        {u"SetNames", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
        {u"", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a failed lookup must really write DISPID_UNKNOWN.
        // "SetNam" and "SetNames" rule out prefix matches in either direction.
        DISPID id = 99;
        const char16_t* names[] = {c.name};
        EXPECT_EQ(DispatchTable::GetIDsOfNames(kTable, names, 1, &id), c.hr);
        EXPECT_EQ(id, c.id);
    }
}

TEST(DispatchTableTest, InvokeHandsArgumentsInTheMembersOrder)
{
    Recorder recorder;
    // Slot 0 holds the last argument, so the handler reads a = 10 and b = 3 and stores 7;
    // arguments handed over in array order would give -7.
    std::array<VARIANT, 2> args{MakeLongVariant(3), MakeLongVariant(10)}; // Subtract(10, 3)
    DISPPARAMS params = Pack(args);
    VARIANT result;
    ASSERT_EQ(DispatchTable::Invoke(&recorder, kTable, 1, DISPATCH_METHOD, &params, &result, nullptr), S_OK);
    EXPECT_EQ(recorder.sum, 7);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 7);
}

TEST(DispatchTableTest, CallsThatDoNotFitAreRefusedWithTheirCode)
{
    Recorder recorder;
    std::array<VARIANT, 1> one{MakeLongVariant(1)};
    std::array<VARIANT, 1> text{MakeStringVariant(u"x")};
    // The text sits in slot 0 and is therefore the second argument; the number before it converts,
    // so the reported index is 0.
    std::array<VARIANT, 2> subtractWithText{MakeStringVariant(u"x"), MakeLongVariant(1)};
    const struct
    {
        const char* what;
        DISPID id;
        std::uint16_t flags;
        DISPPARAMS params;
        HRESULT hr;
        // The expected index into the caller's array, or -1 where the case does not check it.
        int argumentError;
    } cases[] = {
        {"unknown id", 9, DISPATCH_METHOD, Pack(one), DISP_E_MEMBERNOTFOUND, -1},
        {"property get of a method", 2, DISPATCH_PROPERTYGET, Pack(text), DISP_E_MEMBERNOTFOUND, -1},
        {"too few arguments", 1, DISPATCH_METHOD, Pack(one), DISP_E_BADPARAMCOUNT, -1},
        {"number for a string", 2, DISPATCH_METHOD, Pack(one), DISP_E_TYPEMISMATCH, 0},
        {"64-bit value for a long", 1, DISPATCH_METHOD, Pack(subtractWithText), DISP_E_TYPEMISMATCH, 0},
        {"string for a number", 4, DISPATCH_METHOD, Pack(text), DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& c : cases) {
        unsigned argumentError = 77;
        // The table of cases is const and Invoke takes a pointer to mutable parameters, so each
        // call gets a copy.
        DISPPARAMS params = c.params;
        EXPECT_EQ(DispatchTable::Invoke(&recorder, kTable, c.id, c.flags, &params, nullptr, &argumentError), c.hr)
            << c.what;
        if (c.argumentError >= 0)
            EXPECT_EQ(argumentError, static_cast<unsigned>(c.argumentError)) << c.what;
    }
    // 2 to the power of 40 does not fit a 32-bit long. It sits in slot 1 and so is the first
    // argument, which makes the reported index 1, while the handler's own position for it is 0.
    std::array<VARIANT, 2> outOfRange{MakeLongVariant(1), MakeInt64Variant(std::int64_t(1) << 40)};
    DISPPARAMS params = Pack(outOfRange);
    unsigned argumentError = 77;
    EXPECT_EQ(DispatchTable::Invoke(&recorder, kTable, 1, DISPATCH_METHOD, &params, nullptr, &argumentError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError, 1u) << "the first argument sits last in the caller's array";
    // Member 3 takes one argument and one is passed, so the count fits and the named argument is
    // what gets the call refused.
    DISPPARAMS named = Pack(one);
    DISPID namedId = 0;
    named.rgdispidNamedArgs = &namedId;
    named.cNamedArgs = 1;
    EXPECT_EQ(DispatchTable::Invoke(&recorder, kTable, 3, DISPATCH_METHOD, &named, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
}

TEST(DispatchTableTest, ValuesWidenAsAutomationDoes)
{
    Recorder recorder;
    std::array<VARIANT, 1> number{MakeLongVariant(-5)};
    DISPPARAMS params = Pack(number);
    ASSERT_EQ(DispatchTable::Invoke(&recorder, kTable, 4, DISPATCH_METHOD, &params, nullptr, nullptr), S_OK);
    // Widening to 64 bits keeps the sign.
    EXPECT_EQ(recorder.big, -5);
    ASSERT_EQ(DispatchTable::Invoke(&recorder, kTable, 3, DISPATCH_METHOD, &params, nullptr, nullptr), S_OK);
    // The same -5 becomes VARIANT_TRUE, so a nonzero number is normalised and not stored as it is.
    EXPECT_EQ(recorder.flag, VARIANT_TRUE);
    std::array<VARIANT, 1> nullText{MakeStringVariant(nullptr)};
    // The old text makes the check meaningful: the name is only empty afterwards if the handler
    // really assigned it.
    recorder.name = u"old";
    params = Pack(nullText);
    ASSERT_EQ(DispatchTable::Invoke(&recorder, kTable, 2, DISPATCH_METHOD, &params, nullptr, nullptr), S_OK);
    EXPECT_EQ(recorder.name, u"") << "a null string is the empty string";
}

} // namespace
