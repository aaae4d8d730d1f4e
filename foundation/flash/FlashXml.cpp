#include "FlashXml.h"

#include "FlashXmlNesting.h"

#include <tinyxml.h>

#include <array>
#include <charconv>
#include <climits>
#include <locale>
#include <memory>
#include <sstream>
#include <string_view>

namespace {

// Value elements of the grammar.
constexpr const char* kString = "string";
constexpr const char* kNumber = "number";
constexpr const char* kInt = "int";
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
constexpr const char* kNull = "null";
constexpr const char* kArray = "array";
constexpr const char* kObject = "object";
constexpr const char* kProperty = "property";

TiXmlElement* AppendElement(TiXmlElement* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

TiXmlElement* AppendText(TiXmlElement* parent, const char* name, const std::string& text) {
    TiXmlElement* element = AppendElement(parent, name);
    // An empty text node still prints as an opening and a closing tag, so an
    // empty text stays a "string" with nothing between.
    element->LinkEndChild(new TiXmlText(text));
    return element;
}

// to_chars ignores the locale, unlike printf: "2.500000" even where the
// process's decimal separator is a comma.
template <typename T, typename... Format>
std::string NumberText(T value, Format... format) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
    return result.ec == std::errc() ? std::string(buffer.data(), result.ptr) : std::string("0");
}

// The text "%f" gives, six decimals.
std::string FloatingText(double value) { return NumberText(value, std::chars_format::fixed, 6); }

bool IsSignedInteger(_VariantType kind) { return kind == VT_Int16 || kind == VT_Int32 || kind == VT_Int64; }
bool IsUnsignedInteger(_VariantType kind) { return kind == VT_UInt16 || kind == VT_UInt32 || kind == VT_UInt64; }
bool IsFloating(_VariantType kind) { return kind == VT_Float || kind == VT_Double || kind == VT_Date; }

// Stream extraction in the classic locale: leading blanks skipped, the longest
// valid prefix, 0 when there is none, saturated when out of range.
template <typename T>
T ExtractNumber(const char* text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    in >> value;
    return value;
}

// An "int" keeps the narrowest kind that holds it, so a large unsigned id
// stays unsigned rather than saturating as an int.
AMFVariant IntegerValue(const char* text) {
    const long long n = ExtractNumber<long long>(text);
    if (n >= INT_MIN && n <= INT_MAX) return AMFVariant(static_cast<int>(n));
    if (n >= 0 && n <= static_cast<long long>(UINT_MAX)) return AMFVariant(static_cast<unsigned int>(n));
    return AMFVariant(n);
}

bool HasContent(const TiXmlElement* element) { return element->FirstChild() != nullptr; }

// The children of container, one value each, appended to values. False when
// the nesting limit cut something off.
bool ReadValues(const TiXmlNode* container, std::vector<AMFVariant>& values, int depth);

AMFVariant ReadValue(const TiXmlElement* element, int depth, bool& complete) {
    const std::string_view name = element->ValueStr();
    if (name == kArray) {
        AMFVariant array = AMFVariant::MakeArray();
        std::vector<AMFVariant> items;
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            complete = ReadValues(child, items, depth + 1) && complete;
        for (AMFVariant& item : items) array.PushToArray(std::move(item));
        return array;
    }
    if (name == kObject) {
        AMFVariant object = AMFVariant::MakeObject();
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            std::vector<AMFVariant> member;
            complete = ReadValues(child, member, depth + 1) && complete;
            // A property without an id names no member: it is left out.
            const std::string* id = child->Attribute(std::string("id"));
            if (!member.empty() && child->ValueStr() == kProperty && id) object[*id] = std::move(member.front());
        }
        return object;
    }
    if (name == kTrue) return AMFVariant(true);
    if (name == kFalse) return AMFVariant(false);
    if (name == kString) {
        const char* text = element->GetText();
        return AMFVariant(text ? text : "");
    }
    if (!HasContent(element)) return AMFVariant();
    const char* text = element->GetText();
    if (name == kNumber) return AMFVariant(text ? ExtractNumber<double>(text) : 0.0);
    if (name == kInt) return text ? IntegerValue(text) : AMFVariant(0);
    return AMFVariant();
}

bool ReadValues(const TiXmlNode* container, std::vector<AMFVariant>& values, int depth) {
    bool complete = true;
    for (const TiXmlElement* child = container->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (depth >= kMaxFlashXmlDepth) {
            values.emplace_back();
            complete = false;
        } else {
            values.push_back(ReadValue(child, depth, complete));
        }
    }
    return complete;
}

// Parses a whole text, refusing it when it nests too deep or is not
// well-formed: a half-read request must not pass for the whole one.
bool ParseDocument(const std::string& xml, TiXmlDocument& document) {
    if (!FlashXmlNestingWithin(xml, kMaxFlashXmlDepth)) return false;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !document.Error();
}

}  // namespace

std::string BuildFlashInvoke(std::string name, const AMFVariant& args) {
    auto invoke = std::make_unique<TiXmlElement>("invoke");
    invoke->SetAttribute("name", name);
    invoke->SetAttribute("returntype", "xml");
    if (args.Type() != VT_Null) {
        TiXmlElement* arguments = AppendElement(invoke.get(), "arguments");
        const size_t count = args.IsArray() ? args.MapSize() : 0;
        for (size_t i = 0; i < count; ++i) WriteFlashValue(arguments, args[i]);
    }
    TiXmlDocument document;
    document.LinkEndChild(invoke.release());
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

TiXmlElement* WriteFlashValue(TiXmlElement* parent, const AMFVariant& value) {
    const _VariantType kind = value.Type();
    if (kind == VT_Null) return AppendElement(parent, kNull);
    if (kind == VT_String) return AppendText(parent, kString, value.AsString());
    if (kind == VT_Bool) return AppendElement(parent, value.AsBool() ? kTrue : kFalse);
    if (IsSignedInteger(kind)) return AppendText(parent, kNumber, NumberText(value.AsInt64()));
    if (IsUnsignedInteger(kind)) return AppendText(parent, kNumber, NumberText(value.AsUInt64()));
    if (IsFloating(kind)) return AppendText(parent, kNumber, FloatingText(value.AsDouble()));
    if (value.IsArray()) return WriteFlashArray(parent, value);
    if (kind == VT_Object) return WriteFlashObject(parent, value);
    return AppendElement(parent, kNull);
}

TiXmlElement* WriteFlashArray(TiXmlElement* parent, const AMFVariant& value) {
    TiXmlElement* array = AppendElement(parent, kArray);
    const size_t count = value.IsArray() ? value.MapSize() : 0;
    for (size_t i = 0; i < count; ++i) {
        TiXmlElement* property = AppendElement(array, kProperty);
        property->SetAttribute("id", NumberText(i));
        WriteFlashValue(property, value[i]);
    }
    return array;
}

TiXmlElement* WriteFlashObject(TiXmlElement* parent, const AMFVariant& value) {
    TiXmlElement* object = AppendElement(parent, kObject);
    for (const auto& [key, member] : value) {
        TiXmlElement* property = AppendElement(object, kProperty);
        property->SetAttribute("id", key);
        WriteFlashValue(property, member);
    }
    return object;
}

bool ParseFlashInvoke(const std::string& xml, std::string& name, std::vector<AMFVariant>& args) {
    name.clear();
    args.clear();
    TiXmlDocument document("xmlreq.xml");
    if (!ParseDocument(xml, document)) return false;
    const TiXmlNode* node = document.FirstChild("invoke");
    const TiXmlElement* invoke = node ? node->ToElement() : nullptr;
    const std::string* invokeName = invoke ? invoke->Attribute(std::string("name")) : nullptr;
    if (!invokeName || invokeName->empty()) return false;
    std::vector<AMFVariant> values;
    const TiXmlNode* arguments = invoke->FirstChild("arguments");
    if (arguments && !ParseFlashArguments(arguments, values)) return false;
    name = *invokeName;
    args = std::move(values);
    return true;
}

void ParseFlashRequest(std::string xml, std::string& name, std::vector<AMFVariant>& args) {
    ParseFlashInvoke(xml, name, args);
}

bool ParseFlashArguments(const TiXmlNode* container, std::vector<AMFVariant>& values) {
    if (!container) return false;
    return ReadValues(container, values, 0);
}

bool ParseFlashValue(const std::string& xml, AMFVariant& value) {
    value.Reset();
    TiXmlDocument document("xmlresult.xml");
    if (!ParseDocument(xml, document)) return false;
    const TiXmlElement* root = document.RootElement();
    if (!root || root->NextSiblingElement()) return false;
    std::vector<AMFVariant> values;
    if (!ParseFlashArguments(&document, values) || values.size() != 1) return false;
    value = std::move(values.front());
    return true;
}
