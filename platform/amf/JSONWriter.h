#pragma once

#include <string>
#include <string_view>

class AMFVariant;

// Writes an AMFVariant as JSON text: compact, members in key order, texts as
// UTF-8 with invalid bytes replaced by U+FFFD. Debug mode marks the kind of
// every number that is not a double, e.g. 5 (Int32), and is not JSON.
class JSONWriter {
public:
    enum class Mode { Plain, Debug };

    JSONWriter(std::string& out, Mode mode) : m_out(out), m_mode(mode) {}

    void Write(const AMFVariant& value);

private:
    void WriteText(std::string_view text);
    void WriteNumber(const AMFVariant& value);

    std::string& m_out;
    Mode m_mode;
};
