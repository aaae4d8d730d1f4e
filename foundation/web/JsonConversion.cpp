/*
 * Turns JSON text into a tree of AMFVariant values and cuts an object out of surrounding script
 * text. The parser builds a JsonCpp tree first, which is then copied node by node through
 * recursion. Both functions that return false leave the caller's output unchanged when they do.
 */
#include "JsonConversion.h"

#include <json/json.h>

#include <exception>
#include <limits>
#include <memory>

void JsonToAMFVariant(const Json::Value& json, AMFVariant& target)
{
    switch (json.type()) {
    // Writes nothing, so the target keeps what it held; callers pass a fresh one to get an empty
    // value.
    case Json::nullValue:
        break;
    case Json::intValue: {
        const Json::LargestInt value = json.asLargestInt();
        // Values beyond int keep their width instead of wrapping.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            target = static_cast<int>(value);
        else
            target = static_cast<long long>(value);
        break;
    }
    case Json::uintValue: {
        const Json::LargestUInt value = json.asLargestUInt();
        // 4294967295 is the last value stored as unsigned int; 4294967296 takes the wider type.
        if (value <= std::numeric_limits<unsigned int>::max())
            target = static_cast<unsigned int>(value);
        else
            target = static_cast<unsigned long long>(value);
        break;
    }
    case Json::realValue:
        target = json.asDouble();
        break;
    case Json::stringValue:
        target = json.asString();
        break;
    case Json::booleanValue:
        target = json.asBool();
        break;
    case Json::arrayValue:
        // Marked before the loop, so that an array without elements is marked too.
        target.IsArray(true);
        for (Json::ArrayIndex i = 0; i < json.size(); ++i)
            JsonToAMFVariant(json[i], target[static_cast<unsigned int>(i)]);
        break;
    case Json::objectValue:
        // An empty object still reads as an object, not as null.
        target = AMFVariant::MakeObject();
        for (const std::string& name : json.getMemberNames())
            JsonToAMFVariant(json[name], target[name]);
        break;
    }
}

bool ParseJsonToAMFVariant(const std::string& text, AMFVariant& target)
{
    Json::CharReaderBuilder builder;
    // Deeper replies could not be stored or sent on anyway; the limit also
    // bounds the recursion of the conversion.
    builder["stackLimit"] = AMFVariant::kMaxDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // JsonCpp reports an exceeded stack limit by throwing.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // Converted into a fresh local, so a top-level null does not leave old contents in target.
    AMFVariant converted;
    JsonToAMFVariant(root, converted);
    target = std::move(converted);
    return true;
}

bool CutJsonObject(const std::string& text, std::string& object)
{
    const size_t first = text.find('{');
    const size_t last = text.rfind('}');
    if (first == std::string::npos || last == std::string::npos)
        return false;
    // For cb({"a":1}); the braces are at 3 and 9, so 7 characters are cut: {"a":1}. If the last
    // closing brace precedes the first opening one, everything from the opening brace on is kept.
    // Braces are not matched, so the result may still fail to parse.
    object = last < first ? text.substr(first) : text.substr(first, last - first + 1);
    return true;
}
