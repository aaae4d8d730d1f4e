#pragma once

#include "PixelFormat.h"

#include <cstdint>
#include <memory>

// Converts framebuffer pixels (local format) into the viewer's format through
// lookup tables built once per format change.
class PixelTranslator {
public:
    using TranslateFunction = void (*)(const void* table, const PixelFormat& in, const PixelFormat& out,
                                       const std::uint8_t* source, std::uint8_t* destination, int sourceLine,
                                       int width, int height);

    // The 8-bit true-colour format sent to viewers that ask for a colour map.
    static constexpr PixelFormat kFixed8BitFormat {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {0, 0, 0}};

    // true when a translator is ready (or nothing to build yet), false for an unsupported pair.
    bool Rebuild(const PixelFormat& local, const PixelFormat& remote);
    bool Ready() const { return m_function != nullptr; }
    bool IsPlainCopy() const;
    const PixelFormat& OutputFormat() const { return m_output; }

    void Translate(const PixelFormat& local, const std::uint8_t* source, std::uint8_t* destination,
                   int sourceLine, int width, int height) const;

private:
    bool BuildSingleTable(const PixelFormat& local);
    bool BuildThreeTables(const PixelFormat& local);

    PixelFormat m_output {};
    TranslateFunction m_function = nullptr;
    std::unique_ptr<std::uint8_t[]> m_table;
};
