#pragma once

#include "AMFVariant.h"

#include <string>
#include <vector>

class TiXmlElement;
class TiXmlNode;

// Flash ExternalInterface XML, both ways, as UTF-8 text.
//
// Host to movie: <invoke name="f" returntype="xml"><arguments>values</arguments></invoke>
// with one value element per argument: "null", "string", "true", "false",
// "number", "array" and "object" (their members in "property" elements keyed
// by "id"). Movie to host: the same request, read into a name and values; the
// reader also takes "int".
//
// On purpose: unsigned and 64-bit integers are written whole (never folded
// into a negative 32-bit number); an empty "string" reads back as an empty text
// (not null); a request that is not well-formed UTF-8 XML, nests deeper than
// kMaxFlashXmlDepth or has no non-empty "name" is refused whole, never half
// read; numbers are written and read the same whatever the process locale.

constexpr int kMaxFlashXmlDepth = 64;

// The request text for calling name with the elements of args (an array); a
// null args gives a request without "arguments".
std::string BuildFlashInvoke(std::string name, const AMFVariant& args);

// Appends the element for value to parent and returns it.
TiXmlElement* WriteFlashValue(TiXmlElement* parent, const AMFVariant& value);
// The "array" and "object" forms of WriteFlashValue.
TiXmlElement* WriteFlashArray(TiXmlElement* parent, const AMFVariant& value);
TiXmlElement* WriteFlashObject(TiXmlElement* parent, const AMFVariant& value);

// Reads a movie's request. False (name and args empty) for a text that is not
// one well-formed document with an "invoke" element, or whose "invoke" has no
// non-empty "name". A request without "arguments" has no values.
bool ParseFlashInvoke(const std::string& xml, std::string& name, std::vector<AMFVariant>& args);

// The same, for handlers that tell failure by the empty name.
void ParseFlashRequest(std::string xml, std::string& name, std::vector<AMFVariant>& args);

// Appends one value per child element of container to values, in document
// order. False when container is missing or nests deeper than kMaxFlashXmlDepth
// (what lies deeper reads as null).
bool ParseFlashArguments(const TiXmlNode* container, std::vector<AMFVariant>& values);

// Reads an answer of the movie: one value element. False (value null) for a
// text that is not one well-formed value element.
bool ParseFlashValue(const std::string& xml, AMFVariant& value);
