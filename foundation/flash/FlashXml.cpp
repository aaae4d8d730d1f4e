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

TiXmlElement* WriteNull(TiXmlElement* parent, const AMFVariant&) { return AppendElement(parent, kNull); }

TiXmlElement* WriteString(TiXmlElement* parent, const AMFVariant& value) {
    return AppendText(parent, kString, value.AsString());
}

TiXmlElement* WriteBool(TiXmlElement* parent, const AMFVariant& value) {
    return AppendElement(parent, value.AsBool() ? kTrue : kFalse);
}

// Integers are written whole and with their sign as they are: an unsigned id
// never turns negative, a 64-bit value is not cut to 32 bits.
TiXmlElement* WriteSigned(TiXmlElement* parent, const AMFVariant& value) {
    return AppendText(parent, kNumber, NumberText(value.AsInt64()));
}

TiXmlElement* WriteUnsigned(TiXmlElement* parent, const AMFVariant& value) {
    return AppendText(parent, kNumber, NumberText(value.AsUInt64()));
}

TiXmlElement* WriteFloating(TiXmlElement* parent, const AMFVariant& value) {
    return AppendText(parent, kNumber, FloatingText(value.AsDouble()));
}

// An array is an object that keeps elements, so the kind alone cannot tell.
TiXmlElement* WriteContainer(TiXmlElement* parent, const AMFVariant& value) {
    return value.IsArray() ? WriteFlashArray(parent, value) : WriteFlashObject(parent, value);
}

struct KindWriter {
    _VariantType kind;
    TiXmlElement* (*write)(TiXmlElement* parent, const AMFVariant& value);
};

// Any kind not listed is written as null.
constexpr KindWriter kKindWriters[] = {
    {VT_Null, WriteNull},         {VT_String, WriteString},     {VT_Bool, WriteBool},
    {VT_Int16, WriteSigned},      {VT_Int32, WriteSigned},      {VT_Int64, WriteSigned},
    {VT_UInt16, WriteUnsigned},   {VT_UInt32, WriteUnsigned},   {VT_UInt64, WriteUnsigned},
    {VT_Float, WriteFloating},    {VT_Double, WriteFloating},   {VT_Date, WriteFloating},
    {VT_Object, WriteContainer},
};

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

// The children of container, one value each, appended to values. False when
// the nesting limit cut something off.
bool ReadValues(const TiXmlNode* container, std::vector<AMFVariant>& values, int depth);

// An array takes the values below each of its children ("property" as a rule;
// the ids are not read), in document order.
AMFVariant ReadArray(const TiXmlElement* element, int depth, bool& complete) {
    std::vector<AMFVariant> items;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        complete = ReadValues(child, items, depth + 1) && complete;
    AMFVariant array = AMFVariant::MakeArray();
    for (AMFVariant& item : items) array.PushToArray(std::move(item));
    return array;
}

// An object takes the first value below each "property" under its "id"; a
// later duplicate wins. A property without a value or an id names no member.
AMFVariant ReadObject(const TiXmlElement* element, int depth, bool& complete) {
    AMFVariant object = AMFVariant::MakeObject();
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        std::vector<AMFVariant> member;
        complete = ReadValues(child, member, depth + 1) && complete;
        const std::string* id = child->Attribute(std::string("id"));
        if (!member.empty() && child->ValueStr() == kProperty && id) object[*id] = std::move(member.front());
    }
    return object;
}

// Without content a "string" is the empty text, so what the host wrote as an
// empty text comes back as one.
AMFVariant ReadString(const TiXmlElement* element, int, bool&) {
    const char* text = element->GetText();
    return AMFVariant(text ? text : "");
}

AMFVariant ReadNumber(const TiXmlElement* element, int, bool&) {
    if (!element->FirstChild()) return AMFVariant();
    const char* text = element->GetText();
    return AMFVariant(text ? ExtractNumber<double>(text) : 0.0);
}

AMFVariant ReadInt(const TiXmlElement* element, int, bool&) {
    if (!element->FirstChild()) return AMFVariant();
    const char* text = element->GetText();
    return text ? IntegerValue(text) : AMFVariant(0);
}

AMFVariant ReadTrue(const TiXmlElement*, int, bool&) { return AMFVariant(true); }
AMFVariant ReadFalse(const TiXmlElement*, int, bool&) { return AMFVariant(false); }

struct ElementReader {
    std::string_view element;
    AMFVariant (*read)(const TiXmlElement* element, int depth, bool& complete);
};

// Every other element reads as null.
constexpr ElementReader kElementReaders[] = {
    {kArray, ReadArray}, {kObject, ReadObject}, {kString, ReadString}, {kNumber, ReadNumber},
    {kInt, ReadInt},     {kTrue, ReadTrue},     {kFalse, ReadFalse},
};

AMFVariant ReadValue(const TiXmlElement* element, int depth, bool& complete) {
    for (const ElementReader& reader : kElementReaders)
        if (reader.element == element->ValueStr()) return reader.read(element, depth, complete);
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
    for (const KindWriter& writer : kKindWriters)
        if (writer.kind == value.Type()) return writer.write(parent, value);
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
