// Cross-checks our AMF0 bytes against librtmp's encoder and decoder, an
// independent implementation that RTMP peers use.
#include "AMFVariant.h"
#include "AMFVariantPrinter.h"

#include <librtmp/amf.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The AVal only borrows the characters, so the string must outlive it; passing a temporary would
// leave a dangling pointer. The cast is there because AVal holds a plain char pointer.
AVal Text(const std::string& s) { return AVal{const_cast<char*>(s.data()), static_cast<int>(s.size())}; }

// Declared ahead because the two converters call each other for nested containers.
AMFVariant FromLibrtmp(AMFObjectProperty* prop);

// librtmp keeps every container as a list of (possibly named) properties; its
// unnamed or index-named properties are our elements.
AMFVariant FromLibrtmpObject(AMFObject* object, bool array) {
    AMFVariant v = array ? AMFVariant::MakeArray() : AMFVariant::MakeObject();
    for (int i = 0; i < AMF_CountProp(object); ++i) {
        AMFObjectProperty* prop = AMF_GetProp(object, nullptr, i);
        AVal name;
        AMFProp_GetName(prop, &name);
        // An unnamed property can have a null name pointer, which std::string must not be given.
        const std::string key(name.av_val ? name.av_val : "", name.av_len);
        // The index the next element would take. With the keys "0", "1" and "duration", the first
        // two match 0 and 1 and are pushed, while "duration" becomes a member.
        const std::string index = std::to_string(v.IsArray() ? v.MapSize() : 0);
        if (array && (key.empty() || key == index))
            v.PushToArray(FromLibrtmp(prop));
        else
            v[key] = FromLibrtmp(prop);
    }
    return v;
}

// Turns one librtmp property into our value, so that both sides can be compared with ==. Types
// without a case of their own, null among them, become a null value.
AMFVariant FromLibrtmp(AMFObjectProperty* prop) {
    AVal text;
    AMFObject object;
    switch (AMFProp_GetType(prop)) {
    case AMF_NUMBER: return AMFVariant(AMFProp_GetNumber(prop));
    case AMF_BOOLEAN: return AMFVariant(AMFProp_GetBoolean(prop) != 0);
    case AMF_STRING:
    case AMF_LONG_STRING:
        AMFProp_GetString(prop, &text);
        // Copied by length, as the text is not ended by a zero byte.
        return AMFVariant(std::string(text.av_val, text.av_len));
    case AMF_DATE: return AMFVariant::MakeNumber(VT_Date, AMFProp_GetNumber(prop));
    case AMF_OBJECT:
        AMFProp_GetObject(prop, &object);
        return FromLibrtmpObject(&object, false);
    case AMF_ECMA_ARRAY:
    case AMF_STRICT_ARRAY:
        // AMFProp_GetObject answers only for AMF_OBJECT.
        return FromLibrtmpObject(&prop->p_vu.p_object, true);
    default: return AMFVariant();
    }
}

// An RTMP command carrying every kind our encoder writes.
std::vector<AMFVariant> SampleCommand() {
    AMFVariant record;
    record["name"] = "Ann \"the host\" \xC3\xBC";
    // 4294967293 is above the int32 range, so a signed conversion on the way would show up as -3.
    record["id"] = 0xFFFFFFFDu;
    // A sum of powers of two, so it is exact as a double and needs no tolerance.
    record["ratio"] = -0.125;
    record["flags"]["chair"] = true;
    record["flags"]["muted"] = false;
    record["nothing"] = AMFVariant();
    AMFVariant list;
    list.PushToArray(AMFVariant(1));
    list.PushToArray(AMFVariant("two"));
    list.PushToArray(record);
    AMFVariant mixed;
    mixed.PushToArray(AMFVariant(10.0));
    mixed.PushToArray(AMFVariant(20.0));
    mixed["duration"] = 3.5;
    // The top-level values come in the order they are sent. The 70000-byte text is too long for a
    // 16-bit length and so brings in the long string form.
    return {AMFVariant("ServerFunc_CallClientFunc2"), AMFVariant(3.0), AMFVariant(), AMFVariant(""),
            AMFVariant("ClientFunc_ReceiveText"), AMFVariant(0u), record, list, mixed,
            AMFVariant(std::string(70000, 'L')), AMFVariant::MakeNumber(VT_Date, 1700000000000.0)};
}

TEST(AMF0Librtmp, LibrtmpReadsWhatWeWrite) {
    const std::vector<AMFVariant> values = SampleCommand();
    std::string bytes;
    AMFVariant::EncodeAMF0Sequence(values, bytes);

    AMFObject decoded;
    // FALSE tells librtmp that the top-level values carry no names. It returns the number of bytes
    // used, so equality with the size shows that nothing was left over.
    ASSERT_EQ(AMF_Decode(&decoded, bytes.data(), static_cast<int>(bytes.size()), FALSE),
              static_cast<int>(bytes.size()));
    ASSERT_EQ(AMF_CountProp(&decoded), static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const AMFVariant seen = FromLibrtmp(AMF_GetProp(&decoded, nullptr, static_cast<int>(i)));
        // Compared with == and not by kind, because librtmp keeps numbers as doubles: the integer
        // 1 in the list comes back as 1.0.
        EXPECT_EQ(seen, values[i]) << "value " << i << ": " << seen.ToString() << " vs " << values[i].ToString();
    }
    // Frees the property lists librtmp allocated, so it must come after the last use of the
    // decoded values.
    AMF_Reset(&decoded);
}

TEST(AMF0Librtmp, WeReadWhatLibrtmpWrites) {
    // The connect command as librtmp's own client builds it.
    char buffer[4096];
    char* const end = buffer + sizeof(buffer);
    // Named strings and not literals in the calls, because the AVals below point into them until
    // the encoding is done.
    const std::string connect = "connect", app = "app", appName = "meeting", tcUrl = "tcUrl",
                      url = "rtmp://127.0.0.1/meeting", fpad = "fpad", caps = "capabilities",
                      encoding = "objectEncoding", utf8 = "caf\xC3\xA9";
    AVal connectText = Text(connect), appKey = Text(app), appValue = Text(appName), urlKey = Text(tcUrl),
         urlValue = Text(url), fpadKey = Text(fpad), capsKey = Text(caps), encodingKey = Text(encoding),
         utf8Text = Text(utf8);
    char* p = buffer;
    p = AMF_EncodeString(p, end, &connectText);
    p = AMF_EncodeNumber(p, end, 1.0);
    *p++ = AMF_OBJECT;
    // The object is put together by hand: its marker was written just before, and each named call
    // adds a key and a value.
    p = AMF_EncodeNamedString(p, end, &appKey, &appValue);
    p = AMF_EncodeNamedString(p, end, &urlKey, &urlValue);
    p = AMF_EncodeNamedBoolean(p, end, &fpadKey, FALSE);
    p = AMF_EncodeNamedNumber(p, end, &capsKey, 15.0);
    p = AMF_EncodeNamedNumber(p, end, &encodingKey, 0.0);
    // Written as three bytes, 00 00 09: an empty key and then the end marker.
    p = AMF_EncodeInt24(p, end, AMF_OBJECT_END);
    p = AMF_EncodeBoolean(p, end, TRUE);
    p = AMF_EncodeString(p, end, &utf8Text);
    *p++ = AMF_NULL;

    // A strict array of unnamed numbers and an ECMA array of named ones
    // through librtmp's object encoders.
    const std::string zero = "0", one = "1", duration = "duration";
    const std::string* names[] = {&zero, &one, &duration};
    AMFObject array{0, nullptr}, ecma{0, nullptr};
    for (int i = 0; i < 3; ++i) {
        AMFObjectProperty prop{};
        prop.p_type = AMF_NUMBER;
        prop.p_vu.p_number = 4.0 + i;
        // Added once without a name and then, named, to the second list. AMF_AddProp copies the
        // property, so setting the name afterwards does not reach the first list.
        AMF_AddProp(&array, &prop);
        prop.p_name = Text(*names[i]);
        AMF_AddProp(&ecma, &prop);
    }
    p = AMF_EncodeArray(&array, p, end);
    p = AMF_EncodeEcmaArray(&ecma, p, end);
    // The lists can go now, since their contents are already in the buffer.
    AMF_Reset(&array);
    AMF_Reset(&ecma);
    // The encoders return null when the buffer is too small, and the length below is computed from
    // p.
    ASSERT_NE(p, nullptr);

    std::vector<AMFVariant> values;
    ASSERT_TRUE(AMFVariant::DecodeAMF0Sequence(reinterpret_cast<const uint8_t*>(buffer), p - buffer, values));
    // The text, the number, the object, the boolean, the UTF-8 text, the null and the two arrays.
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[0], AMFVariant("connect"));
    // The kind needs its own check, since the next line would also pass for an integer 1.
    EXPECT_EQ(values[1].Type(), VT_Double);
    EXPECT_EQ(values[1], AMFVariant(1));
    EXPECT_EQ(values[2]["app"], AMFVariant("meeting"));
    EXPECT_EQ(values[2]["tcUrl"], AMFVariant(url));
    EXPECT_EQ(values[2]["fpad"], AMFVariant(false));
    EXPECT_EQ(values[2]["capabilities"], AMFVariant(15));
    EXPECT_EQ(values[2]["objectEncoding"], AMFVariant(0));
    EXPECT_EQ(values[2].MapSize(), 5u);
    EXPECT_EQ(values[3], AMFVariant(true));
    EXPECT_EQ(values[4], AMFVariant(utf8));
    EXPECT_EQ(values[5], AMFVariant());
    AMFVariant expectedArray;
    for (double n : {4.0, 5.0, 6.0}) expectedArray.PushToArray(AMFVariant(n));
    EXPECT_EQ(values[6], expectedArray);
    AMFVariant expectedEcma;
    expectedEcma.PushToArray(AMFVariant(4.0));
    expectedEcma.PushToArray(AMFVariant(5.0));
    expectedEcma["duration"] = 6.0;
    // The keys "0" and "1" must have become elements, with only "duration" left as a member.
    EXPECT_EQ(values[7], expectedEcma);
}

}  // namespace
