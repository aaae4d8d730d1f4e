/*
 * Checks ParseMultipartForm on a form with a text part and a binary file part, on malformed input
 * that must give no value, and on an empty form, which gives a value without parts.
 */
#include "MultipartForm.h"

#include <gtest/gtest.h>

namespace {

const std::string kType = "multipart/form-data; boundary=XyZ";

TEST(MultipartFormTest, ReadsTextAndFileParts)
{
    // The file data has an explicit length of 7 because it starts with a NUL, which would
    // otherwise end the string at once. Its "\r\n--X" begins like the delimiter "\r\n--XyZ" and
    // then breaks off, so the parser must match the whole delimiter before it ends a part.
    const std::string body = "--XyZ\r\n"
                             "Content-Disposition: form-data; name=\"meetingid\"\r\n\r\n"
                             "42\r\n"
                             "--XyZ\r\n"
                             "Content-Disposition: form-data; name=\"Filedata\"; filename=\"/tmp/a b.png\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n"
                             + std::string("\0\r\n--X\xff", 7) + "\r\n"
                             "--XyZ--\r\n";
    const auto parts = ParseMultipartForm(kType, body);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "meetingid");
    EXPECT_FALSE((*parts)[0].hasFileName);
    EXPECT_EQ((*parts)[0].data, "42");
    EXPECT_EQ((*parts)[1].name, "Filedata");
    EXPECT_EQ((*parts)[1].fileName, "/tmp/a b.png");
    EXPECT_EQ((*parts)[1].contentType, "application/octet-stream");
    EXPECT_EQ((*parts)[1].data, std::string("\0\r\n--X\xff", 7));
}

TEST(MultipartFormTest, RefusesMalformedBodies)
{
    struct Case
    {
        const char* what;
        std::string contentType;
        std::string body;
    };
    // After the first case the content type is valid, so the body alone must cause the refusal. In
    // the last one "--XyZ" is followed by "zz" instead of a line end or the closing "--".
    const Case cases[] = {
        {"no boundary parameter", "multipart/form-data", "--XyZ--\r\n"},
        {"boundary never appears", kType, "hello"},
        {"part without closing delimiter", kType, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx"},
        {"part head never ends", kType, "--XyZ\r\nContent-Disposition: form-data"},
        {"garbage after delimiter", kType, "--XyZzz"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseMultipartForm(c.contentType, c.body).has_value()) << c.what;
}

TEST(MultipartFormTest, EmptyFormHasNoParts)
{
    const auto parts = ParseMultipartForm(kType, "--XyZ--\r\n");
    ASSERT_TRUE(parts.has_value());
    EXPECT_TRUE(parts->empty());
}

} // namespace
