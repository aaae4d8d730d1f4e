/*
 * Turns an XML text into a flat map in stages: limits on the raw text, the parse, the root's name,
 * then one entry per usable child. A stage that fails returns the result while it is still empty.
 */
#include "WhiteboardPageReply.h"

#include "FlashXml.h"
#include "FlashXmlNesting.h"

#include <tinyxml.h>

#include <vector>

AMFVariant WhiteboardPageReply::Parse(const std::string& xml)
{
    AMFVariant result;
    // The XML parser descends once per level: check the nesting on the raw text first.
    if (xml.empty() || xml.size() > kMaxBytes || !FlashXmlNestingWithin(xml, kMaxFlashXmlDepth))
        return result;
    TiXmlDocument document("xmlresult.xml");
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return result;
    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != "object")
        return result;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        std::vector<AMFVariant> values;
        ParseFlashArguments(child, values);
        if (values.empty() || child->ValueStr() != "property")
            continue;
        const std::string* id = child->Attribute(std::string("id"));
        // A property without an id lands under the empty key, and a repeated id overwrites the
        // earlier value.
        result[id ? *id : std::string()] = values.front();
    }
    return result;
}
