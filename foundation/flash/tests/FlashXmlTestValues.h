#pragma once

#include "AMFVariant.h"

#include <initializer_list>
#include <string>

// Shorthands the codec tests share.
inline AMFVariant Array(std::initializer_list<AMFVariant> items) {
    AMFVariant array = AMFVariant::MakeArray();
    for (const AMFVariant& item : items) array.PushToArray(item);
    return array;
}

// A request for "f" with the given value elements as its arguments.
inline std::string Invoke(const std::string& arguments) {
    return "<invoke name=\"f\" returntype=\"xml\"><arguments>" + arguments + "</arguments></invoke>";
}
