/*
 * Takes a form body apart with plain string searches, in one pass from front to back. The boundary
 * comes out of the content type through Parameter, and the same helper later reads the name and
 * filename of each part's Content-Disposition line. The result is all or nothing: a body that
 * breaks off before its closing delimiter gives nullopt, not the parts read so far.
 */
#include "MultipartForm.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Value of `key="..."` (or unquoted) in a header value such as Content-Disposition.
std::optional<std::string> Parameter(const std::string& header, const std::string& key)
{
    // The search runs on a lowered copy, while the value is cut from the original and keeps its
    // case; both have equal length, so positions fit either.
    const std::string lower = Lower(header);
    size_t at = 0;
    while ((at = lower.find(key + "=", at)) != std::string::npos) {
        // Must start a parameter, so that "name=" does not match "filename=".
        if (at > 0 && lower[at - 1] != ' ' && lower[at - 1] != ';') {
            at += key.size();
            continue;
        }
        size_t start = at + key.size() + 1;
        if (start < header.size() && header[start] == '"') {
            const size_t end = header.find('"', start + 1);
            if (end == std::string::npos)
                return std::nullopt;
            return header.substr(start + 1, end - start - 1);
        }
        const size_t end = header.find(';', start);
        return header.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<MultipartPart>> ParseMultipartForm(const std::string& contentType,
                                                             const std::string& body)
{
    const auto boundary = Parameter(contentType, "boundary");
    if (!boundary || boundary->empty())
        return std::nullopt;
    const std::string delimiter = "--" + *boundary;

    std::vector<MultipartPart> parts;
    size_t at = body.find(delimiter);
    if (at == std::string::npos)
        return std::nullopt;
    // Each round starts with at on a delimiter. With boundary "b" and body "--b\r\nH:
    // x\r\n\r\nhi\r\n--b--", at goes 0, 3, 5; the head ends at 9, the data runs from 13 up to 15,
    // and at becomes 17 for the closing delimiter.
    for (;;) {
        at += delimiter.size();
        if (body.compare(at, 2, "--") == 0)
            return parts; // closing delimiter
        if (body.compare(at, 2, "\r\n") != 0)
            return std::nullopt;
        at += 2;
        const size_t headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string::npos)
            return std::nullopt;
        MultipartPart part;
        size_t line = at;
        while (line < headEnd) {
            size_t lineEnd = body.find("\r\n", line);
            if (lineEnd == std::string::npos || lineEnd > headEnd)
                lineEnd = headEnd;
            const std::string header = body.substr(line, lineEnd - line);
            const size_t colon = header.find(':');
            if (colon != std::string::npos) {
                const std::string name = Lower(header.substr(0, colon));
                std::string value = header.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                if (name == "content-disposition") {
                    part.name = Parameter(value, "name").value_or("");
                    if (auto file = Parameter(value, "filename")) {
                        part.fileName = *file;
                        // An empty filename still marks a file field, which fileName alone could
                        // not show.
                        part.hasFileName = true;
                    }
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
            line = lineEnd + 2;
        }
        const size_t dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // data, while line breaks inside the data stay.
        const size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos)
            return std::nullopt;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        at = next + 2;
    }
}
