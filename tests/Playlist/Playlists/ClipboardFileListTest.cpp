/*
 * Checks how lists of file names travel over the clipboard. The first group of tests converts
 * between names and the URI list, copied files and file name map formats on plain QMimeData or
 * byte arrays. The second group goes through the application's real clipboard, where the setters
 * need a TOpenedClipboard to be alive and the readers must cope with content from elsewhere or
 * with no files at all.
 */
#include "Playlist/Playlists/ClipboardFileList.h"

#include "Classes/Persistence/ClipboardAccess.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

TRef<IStrings> Strings(const QStringList& iValues)
{
    return MakeRef<TStringsAdapter>(iValues);
}

TEST(ClipboardFileListTest, WritesNamesAsURLs)
{
    // The URI list ends each entry with CR LF, while the copied files form starts with its verb
    // and puts a line feed before each name, so it has none at the end. Names are percent-encoded
    // as UTF-8: the umlaut becomes the two bytes C3 84, and # becomes %23, since a bare one would
    // start a URL fragment.
    const struct
    {
        const char* Name;
        QStringList Filenames;
        QByteArray URIList;
        QByteArray CopiedFiles;
    } rows[] = {
        {"empty", {}, "", "copy"},
        {"local files",
         {QStringLiteral("/music/a b.mp3"), QStringLiteral("/music/\u00c4rger #1.wav")},
         "file:///music/a%20b.mp3\r\nfile:///music/%C3%84rger%20%231.wav\r\n",
         "copy\nfile:///music/a%20b.mp3\nfile:///music/%C3%84rger%20%231.wav"},
        {"remote name", {QStringLiteral("http://radio.example/live stream")}, "http://radio.example/live%20stream\r\n",
         "copy\nhttp://radio.example/live%20stream"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TClipboardFileList list(row.Filenames);
        EXPECT_EQ(list.ToURIList(), row.URIList);
        EXPECT_EQ(list.ToCopiedFiles(), row.CopiedFiles);
    }
}

TEST(ClipboardFileListTest, NamesReadBackWhole)
{
    // The first name has 3 + 507 + 4 = 514 characters, the second 703, so a cut in long names
    // would show. The third has a literal percent sign, which must survive encoding and decoding.
    const QStringList filenames = {QStringLiteral("/m/") + QString(507, QLatin1Char('x')) + QStringLiteral(".mp3"),
                                   QStringLiteral("/m/") + QString(700, QLatin1Char('y')),
                                   QStringLiteral("/m/caf\u00e9 100%.flac"), QStringLiteral("ftp://host/a.mp3")};
    ASSERT_EQ(filenames.first().size(), 514);
    QMimeData data;
    TClipboardFileList(filenames).AddTo(data);

    const auto fromURIList = TClipboardFileList::FromMimeData(&data);
    // Carries the copied files format alone, so the second reading cannot draw on the URI list.
    QMimeData copiedFilesOnly;
    copiedFilesOnly.setData(CopiedFilesFormat(), data.data(CopiedFilesFormat()));
    const auto fromCopiedFiles = TClipboardFileList::FromMimeData(&copiedFilesOnly);

    ASSERT_TRUE(fromURIList && fromCopiedFiles);
    EXPECT_EQ(fromURIList->Filenames(), filenames);
    EXPECT_EQ(fromCopiedFiles->Filenames(), filenames);
}

TEST(ClipboardFileListTest, ReadsWhatFileWindowsOffer)
{
    // Comment lines and blank lines yield no names, bare line feeds separate as well as CR LF, and
    // the verb cut is read like copy.
    const struct
    {
        const char* Name;
        QString Format;
        QByteArray Data;
        QStringList Expected;
    } rows[] = {
        {"URI list with comments and bare line feeds", URIListFormat(),
         "# copied\nfile:///a/one.mp3\n\nfile:///a/two%20x.mp3\n",
         {QStringLiteral("/a/one.mp3"), QStringLiteral("/a/two x.mp3")}},
        {"cut files", CopiedFilesFormat(), "cut\nfile:///a/one.mp3\nfile:///a/two.mp3\n",
         {QStringLiteral("/a/one.mp3"), QStringLiteral("/a/two.mp3")}},
        {"empty list", URIListFormat(), "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QMimeData data;
        data.setData(row.Format, row.Data);
        const auto files = TClipboardFileList::FromMimeData(&data);
        // An empty URI list still counts as a file list, one without names. Plain text or a null
        // pointer gives no list at all, even if the text looks like a path.
        ASSERT_TRUE(files);
        EXPECT_EQ(files->Filenames(), row.Expected);
    }

    QMimeData text;
    text.setText(QStringLiteral("/a/one.mp3"));
    EXPECT_FALSE(TClipboardFileList::FromMimeData(&text));
    EXPECT_FALSE(TClipboardFileList::FromMimeData(nullptr));
}

TEST(ClipboardFileListTest, FromArrayTakesTheNamesUpToTheLastIndex)
{
    const QStringList names = {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")};

    // The second argument is the last index, not a count: -1 takes nothing, 1 takes two names and
    // 2 all three. 3 lies past the end and -2 below the value for an empty list, so both raise.
    EXPECT_EQ(TClipboardFileList::FromArray(names, -1).Filenames(), QStringList());
    EXPECT_EQ(TClipboardFileList::FromArray(names, 1).Filenames(), names.mid(0, 2));
    EXPECT_EQ(TClipboardFileList::FromArray(names, 2).Filenames(), names);
    EXPECT_THROW(TClipboardFileList::FromArray(names, 3), EArgumentOutOfRangeException);
    EXPECT_THROW(TClipboardFileList::FromArray(names, -2), EArgumentOutOfRangeException);
}

TEST(ClipboardFileListTest, FileNameMapHoldsZeroEndedNamesAndAClosingZero)
{
    const QByteArray twoNames = BuildFileNameMap(Strings({QStringLiteral("a"), QStringLiteral("bc")}).Get());

    // Each character takes two bytes, low byte first: a, zero, b, c, zero and the closing zero
    // make 6 units, or 12 bytes. The length is passed because the literal holds zero bytes, at
    // which QByteArray would otherwise stop.
    EXPECT_EQ(twoNames, QByteArray("a\0\0\0b\0c\0\0\0\0\0", 12));
    EXPECT_EQ(BuildFileNameMap(Strings({}).Get()), QByteArray(2, '\0'));
}

// Each test starts from a clipboard holding only plain text.
class ClipboardFilesTest : public testing::Test
{
protected:
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
};

TEST_F(ClipboardFilesTest, SettersAddTheirFormatsToTheClipboard)
{
    const QStringList files = {QStringLiteral("/music/one.mp3"), QStringLiteral("/music/two.mp3")};
    {
        // The setters need this object alive; the block ends its life before the clipboard is read
        // back.
        const TOpenedClipboard opened;
        ASSERT_TRUE(opened.IsOpen());
        SetClipboardFiles(Strings(files).Get());
        SetClipboardFileNameMap(Strings({QStringLiteral("01 One.mp3"), QStringLiteral("02 Two.mp3")}).Get());
    }

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), QStringLiteral("before"));
    // Two names of 10 characters with a zero each, plus the closing zero, make 23 units of two
    // bytes, so 46 bytes.
    EXPECT_EQ(data->data(FileNameMapFormat()).size(), (10 + 1 + 10 + 1 + 1) * 2);
    EXPECT_TRUE(ClipboardHasFiles());
    TRef<IStrings> pasted;
    GetClipboardFiles(pasted);
    EXPECT_EQ(pasted->ToStringArray(), files);
}

TEST_F(ClipboardFilesTest, FilesCopiedElsewherePaste)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(CopiedFilesFormat(), "copy\nfile:///home/user/Music/song.ogg");
    // The clipboard takes ownership of the data, so the unique_ptr has to let go of it.
    QGuiApplication::clipboard()->setMimeData(data.release());

    const TOpenedClipboard opened;
    ASSERT_TRUE(opened.IsOpen());
    EXPECT_TRUE(ClipboardHasFiles());
    TRef<IStrings> pasted;
    GetClipboardFiles(pasted);
    EXPECT_EQ(pasted->ToStringArray(), QStringList{QStringLiteral("/home/user/Music/song.ogg")});
}

TEST_F(ClipboardFilesTest, ClipboardWithoutFilesRaisesAndLeavesAnEmptyList)
{
    EXPECT_FALSE(ClipboardHasFiles());
    // Filled beforehand, so the count of 0 at the end shows that the old entry is dropped although
    // the call raises.
    TRef<IStrings> pasted = Strings({QStringLiteral("old")});
    try {
        GetClipboardFiles(pasted);
        FAIL() << "no error";
    } catch (const EClipboardError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Cannot read clipboard data: 0"));
    }
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->GetCount(), 0);
}

TEST_F(ClipboardFilesTest, SettersNeedAnOpenClipboard)
{
    // No TOpenedClipboard exists here, so both setters raise, and the last check shows that no
    // files reached the clipboard.
    EXPECT_THROW(SetClipboardFiles(Strings({QStringLiteral("/a")}).Get()), EAssertionFailed);
    EXPECT_THROW(SetClipboardFileNameMap(Strings({QStringLiteral("a")}).Get()), EAssertionFailed);
    EXPECT_FALSE(ClipboardHasFiles());
}

} // namespace
