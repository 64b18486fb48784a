/*
 * Tests lists of track markers: reading them from CUE sheets and tab-separated marker files,
 * saving and loading them as XML and JSON, walking them, and sharing the lock of the item that
 * owns them. Most tests fill a list from a file written to a temporary folder and compare it with
 * expected lines through Contents, which turns each marker into one string. The fixture owns the
 * factory and hands it to the fake instance, so a default item type set on the factory shows up in
 * markers made later. Change messages are counted through a recorder that observes the list.
 */
#include "Playlist/Items/CueData/CueData.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Mutex.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/CueData/CueDataItemClasses.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

// Readable failure messages; found by argument-dependent lookup.
static void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

// One entry per line, so that a differing marker is easy to find in the failure message.
static void PrintTo(const QStringList& iLines, std::ostream* oStream)
{
    *oStream << "{\n  \"" << iLines.join(QStringLiteral("\"\n  \"")).toStdString() << "\"\n}";
}

namespace {

// The list's change messages that announce new content.
qsizetype MembershipChanges(const TPostRecorder& iRecorder)
{
    // Counting messages rather than looking for one lets a test tell a single combined change from
    // a series of them.
    qsizetype result = 0;
    for (const TMessageRec& message : iRecorder.MessagesOf(MSG_LIST_CHANGE)) {
        // The first value is a set of flags, so a change message that carries other flags beside
        // membership is counted too.
        if (message.Data.value(0).toUInt() & cdListMembership)
            ++result;
    }
    return result;
}

// Gives each test a factory with the marker classes registered, a temporary folder and helpers to
// make lists, markers and files.
class CueDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        InitializeSharedMessageDispatchers();
        // The factory is built with the instance and then set in it, so both refer to each other.
        // This must be done before a list or marker is made.
        fFactory = std::make_unique<TFactory>(&fInstance, TFactoryConstructors());
        fInstance.SetFactory(fFactory.get());
        RegisterCueDataItemClasses(*fFactory);
        // A failed assertion here skips the test body, while TearDown still runs.
        ASSERT_TRUE(fFolder.isValid());
    }
    void TearDown() override
    {
        // The instance is given only a plain pointer, so it must let go of the factory before the
        // factory is destroyed.
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    TRef<TCueData> NewList() { return MakeInstanceObject<TCueData>(&fInstance, true); }

    // Sets no item type, so the marker keeps the factory's default. A test that needs another
    // default must set it before calling this.
    TRef<TTrackCueDataItem> NewTrack(double iPosition, const QString& iArtist, const QString& iTitle)
    {
        const TRef<TTrackCueDataItem> track = MakeInstanceObject<TTrackCueDataItem>(&fInstance);
        track->SetPosition(iPosition);
        track->SetArtist(iArtist);
        track->SetTitle(iTitle);
        return track;
    }

    // Returns the full path, ready to be passed to a load method. The folder is removed together
    // with the fixture.
    QString WriteFile(const QString& iName, const QByteArray& iBytes)
    {
        const QString filename = fFolder.filePath(iName);
        WriteTestFile(filename, iBytes);
        return filename;
    }

    // Runs a tool in the test folder; false when it is not installed.
    bool Run(const QString& iProgram, const QStringList& iArguments, QByteArray* oOutput = nullptr)
    {
        // Looking for the tool first lets the caller skip the test when it is absent. A tool that
        // is there but fails or runs longer than 30 seconds is a test failure, and the result is
        // still true.
        if (QStandardPaths::findExecutable(iProgram).isEmpty())
            return false;
        QProcess process;
        process.setWorkingDirectory(fFolder.path());
        process.start(iProgram, iArguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << iProgram.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << iProgram.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
        if (oOutput)
            *oOutput = process.readAllStandardOutput();
        return true;
    }

    // "position|artist|title|filename|database ID|type" per marker, the
    // position with three decimals.
    static QStringList Contents(const ICueData& iList)
    {
        QStringList result;
        for (int index = 0; index < iList.GetCount(); ++index) {
            // The query is a forced one because these lists are expected to hold track markers
            // only.
            const TRef<ITrackCueDataItem> track = QueryForced<ITrackCueDataItem>(iList.GetItem(index));
            // All values go into one arg call, which fills the places in a single pass; a title
            // that contains "%1" is therefore not replaced by a later value. A marker at 0 with
            // just a title gives "0.000||Intro|||Unknown".
            result.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(QString::number(track->GetPosition(), 'f', 3), track->GetArtist(),
                                   track->GetTitle(), track->GetFilename(), track->GetDatabaseID(),
                                   TEnum<TPlaylistItemType>::ToKey(track->GetItemType())));
        }
        return result;
    }

    // Declared before the factory, which is constructed with its address, so it is destroyed after
    // it.
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    QTemporaryDir fFolder;
};

// ---- CUE sheets ----

TEST_F(CueDataTest, CueSheetTrackLinesStartMarkersAndTheirLinesFillThem)
{
    // News marks the tracks that got no type from the sheet: in the result only track 04 has it.
    fFactory->SetDefaultTrackCueDataItemType(pitNews);
    // The lines before the first TRACK describe the whole show and must not reach a marker. Track
    // 02 names its type in lower case, which does not match the key and gives Unknown instead of
    // the default. The title under "TRACK  03" falls to track 02, the marker still being filled,
    // and only its outer quotes are removed.
    const QByteArray text = QByteArrayLiteral(
        "PERFORMER \"Show\"\r\n"
        "TITLE \"Morning\"\r\n"
        "FILE \"show.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n"
        "    TITLE \"First\"\r\n"
        "    PERFORMER \"Alpha\"\r\n"
        "    REM FILENAME \"/m/first.wav\"\r\n"
        "    REM ID \"db-17\"\r\n"
        "    REM KESTROVA_ITEMTYPE \"Music\"\r\n"
        "    INDEX 00 00:01:00\r\n"
        "    INDEX 01 03:25:37\r\n"
        "  TRACK 02 AUDIO\r\n"
        "    REM KESTROVA_ITEMTYPE \"music\"\r\n"
        "  TRACK  03 AUDIO\r\n"
        "    TITLE \"Say \"hi\" now\"\r\n"
        "  TRACK 04 AUDIO\r\n"
        "    INDEX 01 10:00:00\r\n"
        "    INDEX 01 10:02:00\r\n");
    const QString sheet = WriteFile(QStringLiteral("show.cue"), text);
    const TRef<TCueData> list = NewList();
    list->LoadFromCueSheet(sheet);
    // An index is minutes, seconds and frames of 1/75 second: 03:25:37 is 3 * 60 + 25 + 37 / 75 =
    // 205.493. A track without an index 01 stays at 0, as the second marker shows.
    EXPECT_EQ(Contents(*list), (QStringList{
                                   QStringLiteral("205.493|Alpha|First|/m/first.wav|db-17|Music"),
                                   QStringLiteral("0.000||Say \"hi\" now|||Unknown"),
                                   QStringLiteral("602.000|||||News"),
                               }))
        << "index 00 ignored; two spaces after TRACK start nothing; the last index 01 wins";
}

TEST_F(CueDataTest, CueSheetsOfCommonToolsAreRead)
{
    // Two tones of three seconds each, so the second track of the joined sheet must start at
    // 3.000.
    for (const char* name : {"a.wav", "b.wav"}) {
        if (!Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                         QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                         QStringLiteral("16"), QString::fromLatin1(name), QStringLiteral("synth"),
                                         QStringLiteral("3"), QStringLiteral("sine"), QStringLiteral("440")}))
            GTEST_SKIP() << "sox is not installed";
    }
    QByteArray shntoolSheet;
    // The sheet comes from the tool's standard output and is written to a file below, since the
    // list reads from files.
    if (!Run(QStringLiteral("shntool"), {QStringLiteral("cue"), QStringLiteral("a.wav"), QStringLiteral("b.wav")},
             &shntoolSheet))
        GTEST_SKIP() << "shntool is not installed";
    const TRef<TCueData> list = NewList();
    list->LoadFromCueSheet(WriteFile(QStringLiteral("shntool.cue"), shntoolSheet));
    // No titles or performers are expected, so apart from the type only the positions are filled.
    EXPECT_EQ(Contents(*list),
              (QStringList{QStringLiteral("0.000|||||Unknown"), QStringLiteral("3.000|||||Unknown")}))
        << shntoolSheet.toStdString();

    // cuetools write every line at the first column.
    WriteFile(QStringLiteral("ours.cue"), QByteArrayLiteral("TITLE \"Morning\"\n"
                                                            "FILE \"joined.wav\" WAVE\n"
                                                            "  TRACK 01 AUDIO\n"
                                                            "    TITLE \"First\"\n"
                                                            "    PERFORMER \"Alpha\"\n"
                                                            "    INDEX 01 00:00:00\n"
                                                            "  TRACK 02 AUDIO\n"
                                                            "    TITLE \"Caf\xC3\xA9\"\n"
                                                            "    PERFORMER \"Beta\"\n"
                                                            "    INDEX 00 00:02:00\n"
                                                            "    INDEX 01 00:03:37\n"));
    // Converts between the two formats inside the test folder. The result is false only when
    // cueconvert is not installed; a failed conversion is reported by Run.
    const auto Convert = [&](const char* iFrom, const char* iTo, const char* iInput, const char* iOutput) {
        const QStringList arguments{QStringLiteral("-i"), QString::fromLatin1(iFrom), QStringLiteral("-o"),
                                    QString::fromLatin1(iTo), QString::fromLatin1(iInput),
                                    QString::fromLatin1(iOutput)};
        return Run(QStringLiteral("cueconvert"), arguments);
    };
    // The sheet goes to the toc format and back, so the text that is read in the end was written
    // by the tool and not by this test.
    if (!Convert("cue", "toc", "ours.cue", "ours.toc"))
        GTEST_SKIP() << "cuetools are not installed";
    Convert("toc", "cue", "ours.toc", "cuetools.cue");
    // The list still holds the two shntool markers; loading must replace them.
    list->LoadFromCueSheet(fFolder.filePath(QStringLiteral("cuetools.cue")));
    // The second marker is at 3 + 37 / 75 = 3.493, its index 01, and not at the 2 seconds of its
    // index 00. The accented title must also survive both conversions.
    EXPECT_EQ(Contents(*list), (QStringList{QStringLiteral("0.000|Alpha|First|||Unknown"),
                                            QStringLiteral("3.493|Beta|Caf\u00E9|||Unknown")}))
        << ReadTestFile(fFolder.filePath(QStringLiteral("cuetools.cue"))).toStdString();
}

TEST_F(CueDataTest, CueSheetTextIsUTF8UnlessItsMarkSaysOtherwiseOrItIsNoValidUTF8)
{
    // Both special characters exist in Windows-1252 but take one byte each there and several in
    // UTF-8, so a wrong guess at the encoding changes the title.
    const QString title = QStringLiteral("Caf\u00E9 \u20AC");
    const QString lines = QStringLiteral("  TRACK 01 AUDIO\n    TITLE \"%1\"\n").arg(title);
    // The same sheet in four encodings. In Windows-1252 the accented letter is the single byte E9,
    // which with a space after it is no valid UTF-8, and this is what makes the reader fall back.
    // The UTF-16 row copies the string's memory, two bytes per unit, behind its mark.
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } rows[] = {
        {"UTF-8", lines.toUtf8()},
        {"UTF-8 with mark", QByteArrayLiteral("\xEF\xBB\xBF") + lines.toUtf8()},
        {"UTF-16LE with mark",
         QByteArrayLiteral("\xFF\xFE") +
             QByteArray(reinterpret_cast<const char*>(lines.utf16()), lines.size() * qsizetype(sizeof(char16_t)))},
        {"Windows-1252", StringToAnsiBytes(lines)},
    };
    const TRef<TCueData> list = NewList();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        list->LoadFromCueSheet(WriteFile(QStringLiteral("sheet.cue"), row.Bytes));
        // Stops here on a wrong count, because the next line reads item 0. One marker also shows
        // that the previous row's content was replaced.
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(QueryForced<ITrackCueDataItem>(list->GetItem(0))->GetTitle(), title);
    }
}

TEST_F(CueDataTest, ReadingReplacesTheContentInOneChange)
{
    const TRef<TCueData> list = NewList();
    // Added before the recorder observes the list, so this change is not counted.
    list->Add(static_cast<ICueDataItem*>(NewTrack(1, QStringLiteral("Old"), QStringLiteral("Marker")).Get()));
    TPostRecorder recorder(*fInstance.GetMessageDispatcher());
    list->AddObserver(recorder.Handle());

    // Track numbers may have a single digit. The first track has no index line and stays at 0.
    list->LoadFromCueSheet(WriteFile(QStringLiteral("two.cue"), QByteArrayLiteral(" TRACK 1 AUDIO\n"
                                                                                 " TRACK 2 AUDIO\n"
                                                                                 "  INDEX 01 00:01:00\n")));
    EXPECT_EQ(Contents(*list), (QStringList{QStringLiteral("0.000|||||Unknown"), QStringLiteral("1.000|||||Unknown")}));
    // One marker is removed and two are added, yet observers get a single membership change.
    EXPECT_EQ(MembershipChanges(recorder), 1);

    // The failed load still raises the count to 2, since clearing the list is a change of its own.
    EXPECT_THROW(list->LoadFromCueSheet(fFolder.filePath(QStringLiteral("missing.cue"))), EInOutError);
    EXPECT_EQ(list->GetCount(), 0) << "the sheet's list is cleared before the file is read";
    EXPECT_EQ(MembershipChanges(recorder), 2);

    // A sheet without TRACK lines is no error; it gives an empty list.
    list->LoadFromCueSheet(WriteFile(QStringLiteral("none.cue"), QByteArrayLiteral("FILE \"x.wav\" WAVE\n")));
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(CueDataTest, AnIndexMinuteBeyondAnIntegerFailsTheSheet)
{
    const TRef<TCueData> list = NewList();
    // The minute 99999999999 is greater than 2147483647, the largest 32-bit integer. It must raise
    // an error rather than wrap to some other position.
    EXPECT_THROW(list->LoadFromCueSheet(WriteFile(QStringLiteral("big.cue"),
                                                  QByteArrayLiteral(" TRACK 01 AUDIO\n INDEX 01 99999999999:00:00\n"))),
                 EConvertError);
}

// ---- marker CSV ----

TEST_F(CueDataTest, MarkerCSVRowsBecomeTracksAtTheirStartTimes)
{
    // Columns are split at tabs, and a name and a start time are enough for a marker. The names
    // cover the ways artist and title are told apart: " -- " with a "~" part that is dropped, " -
    // ", and a leading number with the artist in brackets. A name with none of these is all title.
    const QString csv = WriteFile(QStringLiteral("markers.csv"),
                                  QByteArrayLiteral("Name\tStart\tDuration\tTime Format\tType\tDescription\r\n"
                                                    "Artist -- Title~x\t1:02:03.456\t0:00.000\tdecimal\tCue\t\r\n"
                                                    "Band - Song\t0:05.000\t0:00.000\tdecimal\tCue\t\r\n"
                                                    "03 (Singer) Tune\t1:00.250\r\n"
                                                    "Caf\xC3\xA9 Plain\t2:00.000\r\n"
                                                    "Short\t1:02.45\r\n"
                                                    "Lonely\r\n"));
    const TRef<TCueData> list = NewList();
    list->LoadFromAuditionCSV(csv);
    // 1:02:03.456 is 3600 + 2 * 60 + 3.456 = 3723.456 seconds, and it stays first because rows
    // keep their file order. Two rows give no marker and no error: Short, whose time has two
    // decimals instead of three, and Lonely, which has no time.
    EXPECT_EQ(Contents(*list), (QStringList{
                                   QStringLiteral("3723.456|Artist|Title|||Unknown"),
                                   QStringLiteral("5.000|Band|Song|||Unknown"),
                                   QStringLiteral("60.250|Singer|Tune|||Unknown"),
                                   QStringLiteral("120.000||Caf\u00E9 Plain|||Unknown"),
                               }));
}

TEST_F(CueDataTest, MarkerCSVFaults)
{
    // Each list starts with one old marker at 9 seconds, so Expected shows how far the load got:
    // the old marker means the list was not touched, an empty list that it was cleared before the
    // error. A file with a header line alone is no error and leaves the old marker in place.
    const struct
    {
        const char* Name;
        QByteArray Content;
        // Loads the file and checks the kind of error, if one is due.
        std::function<void(TCueData& iList, const QString& iFilename)> Check;
        QStringList Expected;
    } rows[] = {
        {"one line leaves the list", QByteArrayLiteral("Name\tStart\n"),
         [](TCueData& iList, const QString& iFilename) { iList.LoadFromAuditionCSV(iFilename); },
         {QStringLiteral("9.000|Old|Marker|||Unknown")}},
        {"a header in lower case", QByteArrayLiteral("name\tStart\nA - B\t0:01.000\n"),
         [](TCueData& iList, const QString& iFilename) {
             // Caught by hand because the text of the message is checked as well as the type. The
             // header is matched with its case, and the old marker is already gone when this error
             // is raised.
             try {
                 iList.LoadFromAuditionCSV(iFilename);
                 ADD_FAILURE() << "no error";
             } catch (const EMessage& e) {
                 EXPECT_EQ(e.Message(), QStringLiteral("Invalid file content"));
             }
         },
         {}},
        {"a minute of 75", QByteArrayLiteral("Name\tStart\nA - B\t0:01.000\nC - D\t75:00.000\nE - F\t0:02.000\n"),
         [](TCueData& iList, const QString& iFilename) {
             // The row before the bad one stays in the list, and the row after it is not read: A -
             // B is kept and E - F is missing.
             EXPECT_THROW(iList.LoadFromAuditionCSV(iFilename), EConvertError);
         },
         {QStringLiteral("1.000|A|B|||Unknown")}},
        {"an hour of 24", QByteArrayLiteral("Name\tStart\nC - D\t24:00:00.000\n"),
         [](TCueData& iList, const QString& iFilename) {
             // With three groups the first is the hour, which may go up to 23.
             EXPECT_THROW(iList.LoadFromAuditionCSV(iFilename), EConvertError);
         },
         {}},
        {"a group beyond 65535", QByteArrayLiteral("Name\tStart\nC - D\t99999999999999999999:00.000\n"),
         [](TCueData& iList, const QString& iFilename) {
             // Digits that do not fit the number type must fail the load as well, not come out as
             // a smaller number.
             EXPECT_THROW(iList.LoadFromAuditionCSV(iFilename), EConvertError);
         },
         {}},
        {"an unreadable file leaves the list", QByteArray(),
         [this](TCueData& iList, const QString&) {
             // The file written for this row is ignored in favour of a name that does not exist.
             // Here the file is read before the list is cleared, unlike with CUE sheets, so the
             // old marker remains.
             EXPECT_THROW(iList.LoadFromAuditionCSV(fFolder.filePath(QStringLiteral("missing.csv"))), EInOutError);
         },
         {QStringLiteral("9.000|Old|Marker|||Unknown")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new list for each row keeps the result of one fault from hiding that of the next.
        const TRef<TCueData> list = NewList();
        list->Add(static_cast<ICueDataItem*>(NewTrack(9, QStringLiteral("Old"), QStringLiteral("Marker")).Get()));
        row.Check(*list, WriteFile(QStringLiteral("markers.csv"), row.Content));
        EXPECT_EQ(Contents(*list), row.Expected);
    }
}

// ---- markers ----

TEST_F(CueDataTest, TrackMarkersDescribeThemselves)
{
    // The dash appears only when artist and title are both there; one alone stands without it.
    const struct
    {
        const char* Artist;
        const char* Title;
        const char* Parameters;
    } rows[] = {{"A", "T", "A - T"}, {"", "T", "T"}, {"A", "", "A"}, {"", "", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Parameters);
        const TRef<TTrackCueDataItem> track =
            NewTrack(0, QString::fromLatin1(row.Artist), QString::fromLatin1(row.Title));
        EXPECT_EQ(track->GetParameters(), QString::fromLatin1(row.Parameters));
    }
    // Creation by class name works because SetUp registered the marker classes with the factory.
    const TRef<IInterface> created =
        fFactory->CreateObjectByClassID(IAddableCueDataItem::InterfaceID(), QStringLiteral("Track"));
    EXPECT_EQ(QueryForced<ICueDataItem>(created)->GetDescription(), QStringLiteral("Track Marker"));
    EXPECT_TRUE(Supports<ITrackCueDataItem>(created));
}

TEST_F(CueDataTest, TrackMarkerSettersChangeOnlyOnANewValueAndAttributesAreCopies)
{
    // Set before NewTrack, because the marker takes the default type when it is made.
    fFactory->SetDefaultTrackCueDataItemType(pitJingle);
    const TRef<TTrackCueDataItem> track = NewTrack(1.5, QStringLiteral("A"), QStringLiteral("T"));
    EXPECT_EQ(track->GetItemType(), pitJingle);

    // The update state moves with each announced change, so an equal value before and after shows
    // that the three setters did nothing for values already held.
    const qint32 before = track->GetUpdateState();
    track->SetPosition(1.5);
    track->SetTitle(QStringLiteral("T"));
    track->SetItemType(pitJingle);
    EXPECT_EQ(track->GetUpdateState(), before);

    const TRef<IStrings> attributes = MakeRef<TStringsAdapter>();
    attributes->AddValue(QStringLiteral("Year"), QStringLiteral("1999"));
    track->SetAttributes(attributes.Get());
    EXPECT_NE(track->GetUpdateState(), before);
    const qint32 afterFirst = track->GetUpdateState();
    // The same list again, with nothing changed in it: the attributes are not compared with the
    // old ones, unlike the values above.
    track->SetAttributes(attributes.Get());
    EXPECT_NE(track->GetUpdateState(), afterFirst) << "setting the attributes always announces a change";

    // The caller gets a list of its own. Writing 2001 into it must leave the marker at 1999; a
    // change has to go through SetAttributes.
    const TRef<IStrings> copy = track->GetAttributes();
    copy->SetValue(QStringLiteral("Year"), QStringLiteral("2001"));
    EXPECT_EQ(track->GetAttributes()->GetValue(QStringLiteral("Year")), QStringLiteral("1999"));
}

// ---- persistence ----

TEST_F(CueDataTest, ListsRoundTripInTheirOrderAsXMLAndJSON)
{
    // News is used by neither marker below, so it would show up at once if loading filled in the
    // default.
    fFactory->SetDefaultTrackCueDataItemType(pitNews);
    const TRef<TCueData> original = NewList();
    // The marker at 12.5 is added before the one at 0, so the expected order also shows that the
    // list does not sort by position.
    const TRef<TTrackCueDataItem> late = NewTrack(12.5, QStringLiteral("Band"), QStringLiteral("Song"));
    late->SetFilename(QStringLiteral("/m/song.wav"));
    late->SetDatabaseID(QStringLiteral("db-4"));
    late->SetItemType(pitMusic);
    const TRef<IStrings> attributes = MakeRef<TStringsAdapter>();
    attributes->AddValue(QStringLiteral("Year"), QStringLiteral("1999"));
    late->SetAttributes(attributes.Get());
    original->Add(static_cast<ICueDataItem*>(late.Get()));
    const TRef<TTrackCueDataItem> early = NewTrack(0, QString(), QStringLiteral("Intro"));
    // Needed because NewTrack left the marker with the default set above.
    early->SetItemType(pitUnknown);
    original->Add(static_cast<ICueDataItem*>(early.Get()));

    const QStringList expected{QStringLiteral("12.500|Band|Song|/m/song.wav|db-4|Music"),
                               QStringLiteral("0.000||Intro|||Unknown")};
    // Stops here if the original is already wrong, since the comparisons of both copies use the
    // same lines.
    ASSERT_EQ(Contents(*original), expected);

    const TRef<ISXMLDocument> document = original->GetXMLDoc();
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    EXPECT_EQ(root->GetNodeName(), QStringLiteral("CueData"));
    EXPECT_EQ(root->GetAttribute(QStringLiteral("Class")), QString());
    const TRef<ISXMLNode> first = root->GetChildNodes()->GetItem(0);
    EXPECT_EQ(first->GetNodeName(), QStringLiteral("CueDataItem"));
    EXPECT_EQ(first->GetAttribute(QStringLiteral("Class")), QStringLiteral("Track"));
    // The position is an attribute with three decimals, while the other values are child elements.
    EXPECT_EQ(first->GetAttribute(QStringLiteral("Position")), QStringLiteral("12.500"));
    QStringList children;
    for (int index = 0; index < first->GetChildNodes()->GetCount(); ++index)
        children.append(first->GetChildNodes()->GetItem(index)->GetNodeName());
    // The order of the elements is checked too, so writing them in another order fails here.
    EXPECT_EQ(children, (QStringList{QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Filename"),
                                     QStringLiteral("DatabaseID"), QStringLiteral("Attributes"),
                                     QStringLiteral("ItemType")}));
    const TRef<ISXMLNode> second = root->GetChildNodes()->GetItem(1);
    // This marker is at 0, has no artist, file or database ID and is of type Unknown. Such values
    // are left out of the XML, and reading must restore them without help from the file.
    EXPECT_FALSE(second->HasAttribute(QStringLiteral("Position")));
    EXPECT_EQ(second->GetChildNodes()->GetCount(), 1) << "only the title differs from the defaults";

    const TRef<TCueData> fromXML = NewList();
    fromXML->LoadFromXML(root.Get());
    EXPECT_EQ(Contents(*fromXML), expected) << "an unwritten type is Unknown, not the factory's default";
    EXPECT_EQ(QueryForced<ITrackCueDataItem>(fromXML->GetItem(0))->GetAttributes()->GetValue(QStringLiteral("Year")),
              QStringLiteral("1999"));

    const TRef<TCueData> fromJSON = NewList();
    // The list is saved to storage, turned into JSON text, parsed back into storage and loaded
    // from that.
    fromJSON->Load(JSONToPersistentStorage(original->Save(0)->AsJSon(false, true)).Get());
    EXPECT_EQ(Contents(*fromJSON), expected);
    // Compares the lists themselves and so does not depend on what Contents chooses to show.
    EXPECT_TRUE(fromJSON->Equals(original.Get(), 0));
}

TEST_F(CueDataTest, ElementsOfUnknownClassesAreSkipped)
{
    // An element whose class the factory cannot make must not stop the load: the first one is
    // passed over and the Track after it is still read.
    const TRef<ISXMLDocument> document = fFactory->CreateXMLDocumentFromString(QStringLiteral(
        "<CueData>"
        "<CueDataItem Class=\"Marker\" Position=\"1.000\"><Type>CueIn</Type></CueDataItem>"
        "<CueDataItem Class=\"Track\" Position=\"2.000\"><Title>Kept</Title></CueDataItem>"
        "</CueData>"));
    const TRef<TCueData> list = NewList();
    list->LoadFromXML(document->GetDocumentElement().Get());
    EXPECT_EQ(Contents(*list), QStringList{QStringLiteral("2.000||Kept|||Unknown")});
}

// ---- access ----

TEST_F(CueDataTest, EnumeratorsWalkACopyAndIndexesOutsideTheListRaise)
{
    const TRef<TCueData> list = NewList();
    // The positions 5 and 1 are out of order on purpose; the walk must follow the order of adding.
    list->Add(static_cast<ICueDataItem*>(NewTrack(5, QString(), QStringLiteral("A")).Get()));
    list->Add(static_cast<ICueDataItem*>(NewTrack(1, QString(), QStringLiteral("B")).Get()));
    // Taken before the list is cleared, so both markers must still come out of it afterwards.
    const TRef<ICueDataEnumerator> enumerator = list->GetCueDataEnumerator();
    list->Clear();
    QStringList titles;
    while (enumerator->MoveNext())
        titles.append(QueryForced<ITrackCueDataItem>(enumerator->GetCurrentItem())->GetTitle());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // MoveNext has returned false by now, so the enumerator stands behind its last marker and has
    // no current one.
    EXPECT_THROW(enumerator->GetCurrentItem(), EArgumentOutOfRangeException);
    EXPECT_THROW(list->GetItem(0), EArgumentOutOfRangeException);
    EXPECT_THROW(list->GetItem(-1), EArgumentOutOfRangeException);
}

// ---- the item's list ----

TEST_F(CueDataTest, AnItemsListSharesItsLockAndReportsEveryChange)
{
    // Plays the part of the lock of the item that owns the list.
    const TRef<IMutex> itemLock = MakeRef<TMutex>();
    const TRef<TTrackCueDataItem> track = NewTrack(1, QString(), QStringLiteral("A"));
    // The marker's title at each report.
    std::mutex reportsLock;
    QStringList reports;
    const auto Reports = [&] {
        // Returns a copy made under the lock, because a report may arrive from another thread
        // while the test is looking.
        std::lock_guard<std::mutex> guard(reportsLock);
        return reports;
    };
    // The callback uses the marker, the report list and its lock by reference, so all three are
    // declared before the list and outlive it. It reads the title before taking reportsLock, so
    // that no call into the marker is made while that lock is held.
    const TRef<TEmbeddedCueData> list = MakeInstanceObject<TEmbeddedCueData>(&fInstance, itemLock, [&] {
        const QString title = track->GetTitle();
        std::lock_guard<std::mutex> guard(reportsLock);
        reports.append(title);
    });
    list->Add(static_cast<ICueDataItem*>(track.Get()));
    // The marker's owner change may echo later through the queue: only the first report is certain.
    ASSERT_FALSE(Reports().isEmpty());
    EXPECT_EQ(Reports().first(), QStringLiteral("A"));

    // While the marker holds its lock, another thread cannot have the item's.
    track->BeginRead();
    // Starts as true so that the check below fails unless the thread really tried and was refused.
    bool itemLockFree = true;
    // The attempt needs a thread of its own, because a recursive mutex lets the thread that holds
    // it take it again.
    std::thread other([&] {
        itemLockFree = itemLock->TryLock();
        if (itemLockFree)
            itemLock->Unlock();
    });
    // Joined before EndRead, so the attempt is sure to happen while the marker still holds the
    // lock.
    other.join();
    track->EndRead();
    EXPECT_FALSE(itemLockFree);

    // The marker's own change reaches the list through its queue.
    track->SetTitle(QStringLiteral("B"));
    // The report comes at some later time, so the test looks every 5 milliseconds for up to 10
    // seconds and goes on as soon as it is there. The check after the loop decides.
    const QDeadlineTimer deadline(10000);
    while (!Reports().contains(QStringLiteral("B")) && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_TRUE(Reports().contains(QStringLiteral("B")));

    // Both give an ordinary list instead of an embedded one, so a copy has neither the item's lock
    // nor its callback. The clone still holds the one marker.
    const TRef<IBaseList> empty = list->CreateEmpty();
    const TRef<ISerializable> clone = list->Clone();
    EXPECT_EQ(Query<TEmbeddedCueData>(empty), nullptr);
    EXPECT_EQ(Query<TEmbeddedCueData>(clone), nullptr);
    EXPECT_EQ(QueryForced<ICueData>(clone)->GetCount(), 1);
    const qsizetype reported = Reports().size();
    QueryForced<ICueData>(clone)->Clear();
    EXPECT_EQ(Reports().size(), reported) << "a copy reports to no item";

    // After this the list no longer calls back, so the Clear that follows must leave the number of
    // reports as it was.
    list->ReleaseOwner();
    list->Clear();
    EXPECT_EQ(Reports().size(), reported);
}

} // namespace
