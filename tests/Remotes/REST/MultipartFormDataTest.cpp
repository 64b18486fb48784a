/*
 * Checks a multipart parser that finds the parts of a form in a device and reports them by offset
 * and length instead of copying their data. Parse() turns its exception into text, and DataOf()
 * cuts the data back out of the same body, which shows whether the offsets are right. The
 * remaining tests cover the boundary taken from the content type and the capped reading of text
 * fields.
 */
#include "Remotes/REST/MultipartFormData.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Holds one outcome of a parse: when it raises, Parts stays empty and Error has the message; an
// empty Error means success.
struct TParsed
{
    QList<TMultipartPart> Parts;
    QString Error;
};

// Takes the body by value because QBuffer needs a byte array it may change. The buffer is gone on
// return, which does no harm, as the parts hold positions and not data.
TParsed Parse(QByteArray iBody, const QByteArray& iBoundary = "XyZ")
{
    QBuffer buffer(&iBody);
    buffer.open(QIODevice::ReadOnly);
    TParsed result;
    try {
        result.Parts = ParseMultipartFormData(buffer, iBoundary);
    } catch (const EMultipartFormError& e) {
        result.Error = e.Message();
    }
    return result;
}

QByteArray DataOf(const QByteArray& iBody, const TMultipartPart& iPart)
{
    // Offsets count from the start of the whole body, not from the part's headers.
    return iBody.mid(iPart.Offset, iPart.Length);
}

TEST(MultipartFormDataTest, CurlsFormGivesEachPartWithItsDataInPlace)
{
    // Starts like a delimiter, with a line end and --XyZ, but other text follows, so it has to
    // stay data. The size is given because the literal contains a zero byte.
    const QByteArray binary("\r\n--XyZ-not-quite\r\n\x00\xff", 22);
    // Mixes forms a client may send: a quoted name with escaped quotes and a semicolon, a header
    // name in lower case, an unquoted name, blanks after a delimiter, a part without data and text
    // after the end.
    const QByteArray body = "--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"file\"; filename=\"a \\\"b\\\";c.mp3\"\r\n"
                            "Content-Type: audio/mpeg\r\n\r\n" +
                            binary +
                            "\r\n--XyZ\r\n"
                            "content-disposition: form-data; name=folder\r\n\r\n"
                            "17\r\n--XyZ  \r\n"
                            "Content-Disposition: form-data; name=\"empty\"\r\n\r\n"
                            "\r\n--XyZ--\r\nepilogue";
    const TParsed parsed = Parse(body);
    ASSERT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
    ASSERT_EQ(parsed.Parts.size(), 3);
    const TMultipartPart& file = parsed.Parts[0];
    EXPECT_EQ(file.Name, QStringLiteral("file"));
    EXPECT_TRUE(file.HasFilename);
    EXPECT_EQ(file.Filename, QStringLiteral("a \"b\";c.mp3"));
    EXPECT_EQ(file.ContentType, QStringLiteral("audio/mpeg"));
    EXPECT_EQ(DataOf(body, file), binary);
    EXPECT_EQ(parsed.Parts[1].Name, QStringLiteral("folder"));
    EXPECT_FALSE(parsed.Parts[1].HasFilename);
    EXPECT_EQ(DataOf(body, parsed.Parts[1]), "17");
    EXPECT_EQ(parsed.Parts[2].Length, 0);
    // The result points into the list passed in, so it is compared by address and is good only as
    // long as that list.
    EXPECT_EQ(FindMultipartPart(parsed.Parts, QStringLiteral("folder")), &parsed.Parts[1]);
    EXPECT_EQ(FindMultipartPart(parsed.Parts, QStringLiteral("nope")), nullptr);
}

TEST(MultipartFormDataTest, APreambleAndPartsWithoutHeadersAreRead)
{
    // The preamble is skipped. A blank line right after the delimiter means no headers, and the
    // closing delimiter needs no line end.
    const TParsed parsed = Parse("preamble text\r\n--XyZ\r\n\r\nbare\r\n--XyZ--");
    ASSERT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
    ASSERT_EQ(parsed.Parts.size(), 1);
    EXPECT_TRUE(parsed.Parts[0].Name.isEmpty());
    EXPECT_EQ(parsed.Parts[0].Length, 4);
}

TEST(MultipartFormDataTest, MalformedBodiesAreRefused)
{
    QByteArray manyParts;
    // The <= makes one part more than the limit, so this body fails for its count alone.
    for (int i = 0; i <= cMaxMultipartParts; ++i)
        manyParts += "--XyZ\r\n\r\nx\r\n";
    manyParts += "--XyZ--";
    const struct
    {
        const char* Name;
        QByteArray Body;
    } cases[] = {
        {"no delimiter", "just text"},
        {"no closing delimiter", "--XyZ\r\nContent-Disposition: form-data; name=a\r\n\r\ndata without end"},
        {"headers without end", "--XyZ\r\nContent-Disposition: form-data; name=a" + QByteArray(cMaxMultipartHeaderSize + 10, 'x')},
        {"delimiter glued to data", "--XyZjunk\r\n\r\nx\r\n--XyZ--"},
        {"too many parts", manyParts},
        {"empty body", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Parse(c.Body).Error.isEmpty());
    }
}

// An empty result means there is no usable boundary. The media type is compared without regard to
// case, other parameters may come first, and 71 characters are one more than a boundary may have.
TEST(MultipartFormDataTest, BoundariesComeFromTheContentType)
{
    EXPECT_EQ(MultipartBoundary(QStringLiteral("multipart/form-data; boundary=----abc")), "----abc");
    EXPECT_EQ(MultipartBoundary(QStringLiteral("Multipart/Form-Data; charset=x; boundary=\"a b\"")), "a b");
    EXPECT_TRUE(MultipartBoundary(QStringLiteral("multipart/mixed; boundary=abc")).isEmpty());
    EXPECT_TRUE(MultipartBoundary(QStringLiteral("multipart/form-data")).isEmpty());
    EXPECT_TRUE(MultipartBoundary(QStringLiteral("multipart/form-data; boundary=") + QString(71, u'a')).isEmpty());
}

TEST(MultipartFormDataTest, TextFieldsAreReadUnderTheirCap)
{
    QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\n\xc3\xa4\xc3\xb6\r\n--XyZ--";
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    const QList<TMultipartPart> parts = ParseMultipartFormData(buffer, "XyZ");
    ASSERT_EQ(parts.size(), 1);
    // Reads through the same open buffer, since the part itself holds just a position.
    EXPECT_EQ(ReadMultipartText(buffer, parts[0]), QStringLiteral("äö"));
    // The cap counts bytes and not characters: the two letters take 4 bytes in UTF-8, so 3 is too
    // small. Text over the cap raises instead of being cut.
    EXPECT_THROW(ReadMultipartText(buffer, parts[0], 3), EMultipartFormError);
}

} // namespace
