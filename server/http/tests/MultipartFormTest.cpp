// A form read from a spooled file, a window at a time, is the form read from memory.

#include "MultipartForm.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

// The boundary XyZ is spelled out again in Field, FilePart and the bodies below; changing it here
// alone leaves bodies in which no delimiter is found.
constexpr char kContentType[] = "multipart/form-data; boundary=XyZ";
// The window the file reader searches at a time.
constexpr qsizetype kWindow = 1024 * 1024;

QByteArray Field(const QByteArray& name, const QByteArray& value)
{
    // The CRLF after the value belongs to the delimiter that follows, not to the value, so the
    // next thing appended has to start with --XyZ for this part to end.
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

QByteArray FilePart(const QByteArray& data)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"a.bin\"\r\n\r\n" + data + "\r\n";
}

// A file part whose closing delimiter starts `shift` bytes before the end of
// the first window its search reads (which starts past the part's opening delimiter).
QByteArray FileAcrossTheWindow(qsizetype shift)
{
    // The data ends, and its closing CRLF--XyZ begins, at searchStart + kWindow - shift. Between
    // searchStart and dataStart lie 69 bytes of header and blank line, so shift 0 gives 1048576 -
    // 69 = 1048507 bytes of z. That delimiter is 7 bytes long: shift 1 leaves one byte of it in
    // the window, 6 all but one, and 7 the whole.
    const QByteArray field = Field("meetingid", "1001");
    const qsizetype searchStart = field.size() + QByteArray("--XyZ\r\n").size();
    // An empty FilePart still ends with the CRLF that follows the data; less those 2 bytes, its
    // size is the distance from the part's start to its data.
    const qsizetype dataStart = field.size() + FilePart({}).size() - 2;
    return field + FilePart(QByteArray(searchStart + kWindow - shift - dataStart, 'z')) + Field("sender", "Ann") + "--XyZ--\r\n";
}

// Holds a parse's results as plain values, so that two parses can be compared after their forms
// and the temporary file are gone.
struct Parsed {
    bool ok = false;
    QString error;
    QString meeting;
    QString sender;
    bool hasFile = false;
    // Counted from the first byte of the whole body, any preamble included.
    qint64 fileOffset = 0;
    qint64 fileSize = 0;
};

// What a parse made of the form, beside its outcome.
void TakeFields(const MultipartForm& form, Parsed* parsed)
{
    parsed->meeting = form.Field("meetingid");
    parsed->sender = form.Field("sender");
    parsed->hasFile = form.HasFile();
    parsed->fileOffset = form.FileOffset();
    parsed->fileSize = form.FileSize();
}

// Copies the file's bytes out by pointer and size, so that they outlive the form, which ends with
// this call.
Parsed FromMemory(const QByteArray& body, QByteArray* fileData)
{
    MultipartForm form;
    Parsed parsed;
    parsed.ok = form.Parse(kContentType, body, &parsed.error);
    TakeFields(form, &parsed);
    *fileData = QByteArray(form.FileData().constData(), form.FileData().size());
    return parsed;
}

Parsed FromFile(const QByteArray& body)
{
    QTemporaryFile file;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return one.
    EXPECT_TRUE(file.open());
    file.write(body);
    // Puts the whole body in the file instead of the write buffer. The position stays at the end,
    // so Parse is handed a file that is not rewound.
    file.flush();
    MultipartForm form;
    Parsed parsed;
    parsed.ok = form.Parse(kContentType, file, &parsed.error);
    TakeFields(form, &parsed);
    EXPECT_TRUE(form.FileData().isNull()) << "a file's part stays in the file";
    return parsed;
}

// The parse from memory is the yardstick for malformed bodies too: both parses have to agree on
// failure and on the error's text, not only on what a good form holds.
TEST(MultipartForm, AFormReadFromAFileIsTheFormReadFromMemory)
{
    struct Case {
        const char* what;
        QByteArray body;
    };
    const QByteArray closed = Field("meetingid", "1001") + FilePart("data") + Field("sender", "Ann") + "--XyZ--\r\n";
    const Case cases[] = {
        {"fields around a file", closed},
        {"preamble ahead of the first part", "ignored\r\n" + closed},
        {"empty file", Field("meetingid", "1001") + FilePart({}) + "--XyZ--"},
        {"delimiter a byte past the window", FileAcrossTheWindow(-1)},
        {"delimiter at the window's end", FileAcrossTheWindow(0)},
        {"delimiter across the window, one byte in", FileAcrossTheWindow(1)},
        {"delimiter across the window, half in", FileAcrossTheWindow(4)},
        {"delimiter across the window, all but a byte in", FileAcrossTheWindow(6)},
        {"delimiter whole in the window", FileAcrossTheWindow(7)},
        {"form not closed", Field("meetingid", "1001") + FilePart(QByteArray(kWindow + 10, 'z'))},
        {"no delimiter at all", QByteArray(kWindow + 10, 'z')},
        {"part without headers", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n--XyZ--"},
        {"headers ending on the next delimiter", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n--XyZ--"},
        {"malformed delimiter", "--XyZ!!"},
        {"two files", FilePart("a") + FilePart("b") + "--XyZ--"},
        {"empty body", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray fileData;
        const Parsed memory = FromMemory(c.body, &fileData);
        const Parsed file = FromFile(c.body);
        EXPECT_EQ(file.ok, memory.ok);
        EXPECT_EQ(file.error, memory.error);
        EXPECT_EQ(file.meeting, memory.meeting);
        EXPECT_EQ(file.sender, memory.sender);
        EXPECT_EQ(file.hasFile, memory.hasFile);
        EXPECT_EQ(file.fileOffset, memory.fileOffset);
        EXPECT_EQ(file.fileSize, memory.fileSize);
        // Two parses could agree on a wrong offset; cutting the body at that offset and size ties
        // the numbers to the bytes themselves.
        EXPECT_EQ(fileData, c.body.mid(memory.fileOffset, memory.fileSize));
    }
}

TEST(MultipartForm, TheFilePartLiesWhereItsDataIs)
{
    // The near miss, a CRLF and a single dash, lies beyond the first window and has to stay part
    // of the data, as does everything after it.
    const QByteArray data = QByteArray(kWindow + 3, 'q') + "\r\n-not a delimiter";
    const QByteArray body = Field("meetingid", "7") + FilePart(data) + "--XyZ--\r\n";
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(body);
    file.flush();
    MultipartForm form;
    QString error;
    ASSERT_TRUE(form.Parse(kContentType, file, &error)) << error.toStdString();
    EXPECT_EQ(form.Field("meetingid"), "7");
    EXPECT_EQ(body.mid(form.FileOffset(), form.FileSize()), data);
}

} // namespace
