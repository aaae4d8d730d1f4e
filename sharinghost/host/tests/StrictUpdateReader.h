#pragma once
// Reads the host's update stream the way a strict outside viewer does: an
// update is its FramebufferUpdate header followed directly by exactly its
// rectangles (or, with the open count, rectangles up to the LastRect), and
// nothing else may stand between them. Pixel formats and probes belong
// between updates.

#include <cstddef>
#include <string>

class StrictUpdateReader {
public:
    // Takes the next bytes of the stream; false once the stream is broken.
    bool Feed(const std::string& bytes);

    int WholeUpdates() const { return m_nWholeUpdates; }
    int Probes() const { return m_nProbes; }
    bool InUpdate() const { return m_bInUpdate; }
    // Empty while the stream reads whole; otherwise what broke it and where.
    const std::string& Error() const { return m_error; }

private:
    // 1 incomplete, 0 one message read, -1 broken.
    int ReadOne(const unsigned char* p, std::size_t held, std::size_t* used);
    int Fail(const std::string& why);

    std::string m_buffer;
    std::string m_error;
    std::size_t m_nOffset = 0;
    bool m_bInUpdate = false;
    bool m_bOpenCount = false;
    int m_nRectsLeft = 0;
    int m_nWholeUpdates = 0;
    int m_nProbes = 0;
};
