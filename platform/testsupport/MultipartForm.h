#pragma once
// Reading a multipart/form-data body as a server receives it.

#include <optional>
#include <string>
#include <vector>

struct MultipartPart
{
    std::string name;        // the form field name
    std::string fileName;    // the filename parameter; empty for a text field
    bool hasFileName = false;
    std::string contentType; // empty when the part gave none
    std::string data;        // the bytes, exactly
};

// Splits the body along the boundary of the Content-Type header value
// ("multipart/form-data; boundary=..."). Parts keep their order. nullopt when
// the header has no boundary or the body is not well formed.
std::optional<std::vector<MultipartPart>> ParseMultipartForm(const std::string& contentType,
                                                             const std::string& body);
