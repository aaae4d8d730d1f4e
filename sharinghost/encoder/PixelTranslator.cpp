/*
 * Turns rows of local pixels into tightly packed rows in the viewer's format. Rebuild checks the
 * pair of formats, fills the lookup tables and selects one conversion function; Translate then
 * only calls that function. Equal formats get a plain copy, 16-bit sources one table indexed by
 * the whole pixel, and 8-bit and 32-bit sources one table per colour component. Scaling, shifting
 * and byte swapping are all done while the tables are filled, so the loops over pixels only look
 * values up. Table layout and lookup code must therefore change together.
 */
#include "PixelTranslator.h"

#include "PixelBytes.h"

#include <cstring>
#include <new>

namespace {

// The one-byte case is decided at compile time because the Swap overloads take 16 or 32 bits, and
// a call with a byte would be ambiguous.
template <typename Out>
Out SwapIf(Out v, bool swap)
{
    if constexpr (sizeof(Out) == 1)
        return v;
    else
        return swap ? PixelBytes::Swap(v) : v;
}

// Source rows are sourceLine bytes apart while output rows follow each other without padding, so
// each row is copied separately. No table is used, and the one passed in is null.
void CopyRows(const void*, const PixelFormat& in, const PixelFormat&, const std::uint8_t* source,
              std::uint8_t* destination, int sourceLine, int width, int height)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (in.bitsPerPixel / 8);
    for (int row = 0; row < height; ++row) {
        std::memcpy(destination, source, rowBytes);
        source += sourceLine;
        destination += rowBytes;
    }
}

// The whole pixel value is the index, so the table needs an entry for every value In can hold.
// Pixels are loaded by memcpy, which lets the source rows start at any address.
template <typename In, typename Out>
void SingleTable(const void* table, const PixelFormat&, const PixelFormat&, const std::uint8_t* source,
                 std::uint8_t* destination, int sourceLine, int width, int height)
{
    const Out* lookup = static_cast<const Out*>(table);
    Out* out = reinterpret_cast<Out*>(destination);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = source;
        for (int column = 0; column < width; ++column, in += sizeof(In))
            PixelBytes::Store<Out>(reinterpret_cast<std::uint8_t*>(out++), lookup[PixelBytes::Load<In>(in)]);
        source += sourceLine;
    }
}

// The three tables lie end to end: redMax + 1 entries for red, then greenMax + 1 for green, then
// blue. With maxima of 255, green starts at entry 256 and blue at 512. Entries are already shifted
// and swapped; OR still joins them correctly, because swapping bytes moves each bit to a fixed
// place.
template <typename In, typename Out>
void ThreeTables(const void* table, const PixelFormat& local, const PixelFormat&, const std::uint8_t* source,
                 std::uint8_t* destination, int sourceLine, int width, int height)
{
    const Out* red = static_cast<const Out*>(table);
    const Out* green = red + local.redMax + 1;
    const Out* blue = green + local.greenMax + 1;
    std::uint8_t* out = destination;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = source;
        for (int column = 0; column < width; ++column, in += sizeof(In), out += sizeof(Out)) {
            const std::uint32_t p = PixelBytes::Load<In>(in);
            PixelBytes::Store<Out>(out, red[(p >> local.redShift) & local.redMax]
                                            | green[(p >> local.greenShift) & local.greenMax]
                                            | blue[(p >> local.blueShift) & local.blueMax]);
        }
        source += sourceLine;
    }
}

enum class TableKind { Single, Three };

struct TranslatorEntry {
    TableKind kind;
    int inBits;
    int outBits;
    PixelTranslator::TranslateFunction function;
};

// Every source and output size for both table kinds; the rebuild picks single
// tables only for 16-bit sources, whose 65,536 entries stay small.
constexpr TranslatorEntry kTranslators[] = {
    {TableKind::Single, 8, 8, SingleTable<std::uint8_t, std::uint8_t>},
    {TableKind::Single, 8, 16, SingleTable<std::uint8_t, std::uint16_t>},
    {TableKind::Single, 8, 32, SingleTable<std::uint8_t, std::uint32_t>},
    {TableKind::Single, 16, 8, SingleTable<std::uint16_t, std::uint8_t>},
    {TableKind::Single, 16, 16, SingleTable<std::uint16_t, std::uint16_t>},
    {TableKind::Single, 16, 32, SingleTable<std::uint16_t, std::uint32_t>},
    {TableKind::Single, 32, 8, SingleTable<std::uint32_t, std::uint8_t>},
    {TableKind::Single, 32, 16, SingleTable<std::uint32_t, std::uint16_t>},
    {TableKind::Single, 32, 32, SingleTable<std::uint32_t, std::uint32_t>},
    {TableKind::Three, 8, 8, ThreeTables<std::uint8_t, std::uint8_t>},
    {TableKind::Three, 8, 16, ThreeTables<std::uint8_t, std::uint16_t>},
    {TableKind::Three, 8, 32, ThreeTables<std::uint8_t, std::uint32_t>},
    {TableKind::Three, 16, 8, ThreeTables<std::uint16_t, std::uint8_t>},
    {TableKind::Three, 16, 16, ThreeTables<std::uint16_t, std::uint16_t>},
    {TableKind::Three, 16, 32, ThreeTables<std::uint16_t, std::uint32_t>},
    {TableKind::Three, 32, 8, ThreeTables<std::uint32_t, std::uint8_t>},
    {TableKind::Three, 32, 16, ThreeTables<std::uint32_t, std::uint16_t>},
    {TableKind::Three, 32, 32, ThreeTables<std::uint32_t, std::uint32_t>},
};

// Returns null for a size pair that is not in the table, which the build methods report as
// failure.
PixelTranslator::TranslateFunction FindTranslator(TableKind kind, int inBits, int outBits)
{
    for (const TranslatorEntry& entry : kTranslators) {
        if (entry.kind == kind && entry.inBits == inBits && entry.outBits == outBits)
            return entry.function;
    }
    return nullptr;
}

bool SupportedSize(int bits)
{
    return bits == 8 || bits == 16 || bits == 32;
}

// Rounds to the nearest step instead of cutting off: 16 of 31 scaled to a maximum of 7 gives (112
// + 15) / 31 = 4, where plain division would give 3. With 16-bit maxima and value at most inMax,
// the sum still fits in 32 bits. inMax must not be zero.
std::uint32_t Scale(std::uint32_t value, std::uint32_t outMax, std::uint32_t inMax)
{
    return (value * outMax + inMax / 2) / inMax;
}

// Splits each possible local pixel into its components, scales them and joins them in the output
// layout. The block must hold 1 << bitsPerPixel entries of type Out.
template <typename Out>
bool FillSingle(std::uint8_t* block, const PixelFormat& local, const PixelFormat& out)
{
    Out* table = reinterpret_cast<Out*>(block);
    const bool swap = out.bigEndian != local.bigEndian;
    const std::uint32_t entries = 1u << local.bitsPerPixel;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint32_t r = Scale((i >> local.redShift) & local.redMax, out.redMax, local.redMax);
        const std::uint32_t g = Scale((i >> local.greenShift) & local.greenMax, out.greenMax, local.greenMax);
        const std::uint32_t b = Scale((i >> local.blueShift) & local.blueMax, out.blueMax, local.blueMax);
        table[i] = SwapIf(static_cast<Out>((r << out.redShift) | (g << out.greenShift) | (b << out.blueShift)),
                          swap);
    }
    return true;
}

// Writes inMax + 1 entries and returns the position just past them, where the next component's
// table begins. For an 8-bit red going to a maximum of 31 at shift 11, entry 200 is 24 << 11 =
// 0xC000, or 0x00C0 when swapped.
template <typename Out>
Out* FillComponent(Out* table, std::uint32_t inMax, std::uint32_t outMax, int outShift, bool swap)
{
    for (std::uint32_t i = 0; i <= inMax; ++i)
        *table++ = SwapIf(static_cast<Out>(Scale(i, outMax, inMax) << outShift), swap);
    return table;
}

template <typename Out>
void FillThree(std::uint8_t* block, const PixelFormat& local, const PixelFormat& out)
{
    const bool swap = out.bigEndian != local.bigEndian;
    Out* table = reinterpret_cast<Out*>(block);
    table = FillComponent(table, local.redMax, out.redMax, out.redShift, swap);
    table = FillComponent(table, local.greenMax, out.greenMax, out.greenShift, swap);
    FillComponent(table, local.blueMax, out.blueMax, out.blueShift, swap);
}

} // namespace

// False as well when no function is selected, since m_function is then null.
bool PixelTranslator::IsPlainCopy() const
{
    return m_function == CopyRows;
}

// The old function and table are dropped first, so after a failed rebuild Ready() is false and no
// stale table can be used. A format with 0 bits per pixel counts as not set yet: the call
// succeeds, but Ready() stays false.
bool PixelTranslator::Rebuild(const PixelFormat& local, const PixelFormat& remote)
{
    m_function = nullptr;
    m_table.reset();
    if (local.bitsPerPixel == 0 || remote.bitsPerPixel == 0)
        return true;
    m_output = remote;
    if (!local.trueColour)
        return false;
    if (!SupportedSize(m_output.bitsPerPixel) || !SupportedSize(local.bitsPerPixel))
        return false;
    if (!m_output.trueColour) {
        if (m_output.bitsPerPixel != 8)
            return false;
        // From here on the fixed format is the real output, so the comparison, the tables and
        // OutputFormat() all follow it and not the viewer's request.
        m_output = kFixed8BitFormat;
    }
    // A zero maximum would divide by zero below; the set operations refuse it first.
    if (local.redMax == 0 || local.greenMax == 0 || local.blueMax == 0)
        return false;
    if (PixelFormatEquals(m_output, local)) {
        m_function = CopyRows;
        return true;
    }
    // One table for a 32-bit source would need 2^32 entries, while three tables with maxima of 255
    // need only 768.
    return local.bitsPerPixel == 16 ? BuildSingleTable(local) : BuildThreeTables(local);
}

// Allocates 65,536 entries for a 16-bit source, which is 262,144 bytes for 32-bit output. A failed
// allocation returns false with m_function still null.
bool PixelTranslator::BuildSingleTable(const PixelFormat& local)
{
    const std::size_t outBytes = m_output.bitsPerPixel / 8;
    const std::size_t entries = std::size_t {1} << local.bitsPerPixel;
    m_table.reset(new (std::nothrow) std::uint8_t[entries * outBytes]);
    if (!m_table)
        return false;
    switch (m_output.bitsPerPixel) {
    case 8: FillSingle<std::uint8_t>(m_table.get(), local, m_output); break;
    case 16: FillSingle<std::uint16_t>(m_table.get(), local, m_output); break;
    default: FillSingle<std::uint32_t>(m_table.get(), local, m_output); break;
    }
    m_function = FindTranslator(TableKind::Single, local.bitsPerPixel, m_output.bitsPerPixel);
    return m_function != nullptr;
}

bool PixelTranslator::BuildThreeTables(const PixelFormat& local)
{
    const std::size_t outBytes = m_output.bitsPerPixel / 8;
    // The 3 accounts for the zero entry of each component, as a maximum of 255 means 256 entries.
    const std::size_t entries = std::size_t {local.redMax} + local.greenMax + local.blueMax + 3;
    m_table.reset(new (std::nothrow) std::uint8_t[entries * outBytes]);
    if (!m_table)
        return false;
    switch (m_output.bitsPerPixel) {
    case 8: FillThree<std::uint8_t>(m_table.get(), local, m_output); break;
    case 16: FillThree<std::uint16_t>(m_table.get(), local, m_output); break;
    default: FillThree<std::uint32_t>(m_table.get(), local, m_output); break;
    }
    m_function = FindTranslator(TableKind::Three, local.bitsPerPixel, m_output.bitsPerPixel);
    return m_function != nullptr;
}

// Call only when Ready() is true, as the function pointer is not checked here. The local format
// must be the one given to Rebuild, because its shifts and maxima locate the entries. sourceLine
// is in bytes, and destination needs width * height output pixels.
void PixelTranslator::Translate(const PixelFormat& local, const std::uint8_t* source, std::uint8_t* destination,
                                int sourceLine, int width, int height) const
{
    m_function(m_table.get(), local, m_output, source, destination, sourceLine, width, height);
}
