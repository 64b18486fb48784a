/*
 * Expands percent placeholders in templates and compares the resulting text. The fixture prepares
 * a fake instance with a fixed clock, a context and two playlist items, one backed by a file and
 * one stream. Tables of template and expected text then run against no item, the file item or the
 * stream. Further tests cover playlists, where plus signs select later items, as well as import
 * file names, contexts made from logging events, and limits on widths. The default locale is
 * changed for each test and put back afterwards, since it is shared by the whole process.
 */
#include "Classes/Instance/ExpandVariables.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/Playlist.h"
#include "logging/LoggingEvent.h"
#include "modules/Encoder/EncoderModuleIntf.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Builds a point in time with zero milliseconds, so formatted results are exact to the second.
TDateTime At(int iYear, int iMonth, int iDay, int iHour = 0, int iMinute = 0, int iSecond = 0)
{
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, iSecond, 0});
}

// Gives a fixed listener count. The private destructor leaves deletion to the reference count, so
// instances have to be created with MakeRef.
class TFakeEncoder final : public TRefCounted, public IEncoder
{
public:
    explicit TFakeEncoder(int iListeners) : fListeners(iListeners) {}
    int GetListeners() const override { return fListeners; }

private:
    ~TFakeEncoder() override = default;

    int fListeners;
};

// Supplies an encoder to the code that looks for one among the instance's modules. The encoder may
// be an empty reference, which stands for a module that has no encoder at the moment.
class TFakeEncoderModule final : public TModule, public virtual IEncoderModule
{
public:
    TFakeEncoderModule(IInstanceData* iInstance, TRef<IEncoder> iEncoder)
        : TModule(iInstance), fEncoder(std::move(iEncoder))
    {
    }
    TRef<IEncoder> GetEncoder() const override { return fEncoder; }

private:
    ~TFakeEncoderModule() override = default;

    TRef<IEncoder> fEncoder;
};

// One row of an expansion table. Name shows up in the trace of a failed check.
struct TExpansionCase
{
    const char* Name;
    QString Template;
    QString Expected;
};

class ExpandVariablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        // Numbers in texts follow the user's locale: a comma shows that they do.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The clock of the fake instance stands still, so every time derived from it can be
        // written down as a constant. fContext gets no current time of its own below, so date
        // letters show this one.
        fInstance.SetNow(At(2024, 3, 1, 14, 5, 9));
        fInstance.SetRegionConfig(7, {QStringLiteral("NW"), QStringLiteral("North West")});
        fInstance.SetRuntimeData(QStringLiteral("Show"), QStringLiteral("Morning"));
        // A value that looks like a placeholder. It must come out unchanged, as expansion runs
        // once and does not process inserted values.
        fInstance.SetRuntimeData(QStringLiteral("Raw"), QStringLiteral("%Y"));

        // In seconds. The fraction makes rounding and the decimal comma visible.
        fContext.ActualDuration = 123.456;
        fContext.StartTime = At(2024, 3, 1, 14, 0, 0);
        fContext.UniqueID = QStringLiteral("UID-1");
        fContext.Index = 5;
        fContext.CurrentTitle = QStringLiteral("Stream title");
        fContext.Region = 7;

        fFileItem->SetTitle(QStringLiteral("Blue Sky"));
        fFileItem->SetArtist(QStringLiteral("The Band"));
        fFileItem->SetComment(QStringLiteral("Live"));
        fFileItem->SetEndType(QStringLiteral("Fade"));
        fFileItem->SetDatabaseID(QStringLiteral("DB7"));
        fFileItem->SetExternalID(QStringLiteral("EXT1"));
        fFileItem->SetIconFilename(QStringLiteral("icon.png"));
        // The three bytes appear as YWJj in the results, because icon data is inserted as base64.
        fFileItem->SetIconData(QByteArrayLiteral("abc"));
        fFileItem->SetItemType(pitVoice);
        // Full and effective duration differ on purpose, so a letter that reads the wrong one
        // gives 185 instead of 180.
        fFileItem->SetDuration(185.0);
        fFileItem->SetEffectivePlaybackDuration(180.0);
        fFileItem->SetCuePosition(ptCueOut, 170.25);
        // Two dots in the name tell the two base name letters apart: one drops just the last
        // extension and gives a.b, the other cuts at the first dot and gives a.
        fFileItem->SetFilename(QStringLiteral("/music/a.b.mp3"));
        fFileItem->SetFileTag(QStringLiteral("Album"), QStringLiteral("Best"));
        fFileItem->GetAttributes()->SetValue(QStringLiteral("Mood"), QStringLiteral("Happy"));

        fStreamItem->SetTitle(QStringLiteral("Radio"));
        fStreamItem->SetEffectivePlaybackDuration(60.0);
    }

    void TearDown() override { QLocale::setDefault(fPreviousLocale); }

    // Runs each row with the fixture's context. iItem may be null; item letters then give empty
    // text.
    void ExpectExpansions(const QList<TExpansionCase>& iCases, IPlaylistItem* iItem)
    {
        for (const TExpansionCase& row : iCases) {
            SCOPED_TRACE(row.Name);
            EXPECT_EQ(ExpandVariablesEx(&fInstance, fContext, iItem, row.Template), row.Expected);
        }
    }

    // A default-constructed QLocale copies the current default. As a member it is built before
    // SetUp installs the German locale, so it holds the value that TearDown restores.
    QLocale fPreviousLocale;
    // Declared before the items, which are created with its address, so it is destroyed after
    // them.
    TFakeInstanceData fInstance;
    TExpandVariablesContext fContext;
    TRef<TFakeFilePlaylistItem> fFileItem = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
    // Playable but not cueable, as an endless stream.
    TRef<TFakePlaylistItem> fStreamItem = MakeInstanceObject<TFakePlaylistItem>(
        &fInstance, TPlaylistItemCapabilities{picPlayable});
};

TEST_F(ExpandVariablesTest, PlaceholderFormsWithoutItem)
{
    // The clock reads 14:05:09 on 1 March 2024, a Friday in ISO week 9. An argument in braces is a
    // width, a format or a key, depending on the letter: a week with width 2 gives 09, and a time
    // format ending in +60 adds 60 seconds and gives 14:06:09. A width that is no number is
    // ignored for the week. A percent sign stays when it ends the text or precedes white space,
    // whereas an unknown letter vanishes together with its argument.
    ExpectExpansions(
        {
            {"item letters without item", QStringLiteral("Song: %b - %a"), QStringLiteral("Song:  - ")},
            {"date and time parts", QStringLiteral("%Y-%M-%D %h:%m:%s"), QStringLiteral("2024-03-01 14:05:09")},
            {"two-digit year", QStringLiteral("%y"), QStringLiteral("24")},
            {"week without width", QStringLiteral("%w"), QStringLiteral("9")},
            {"week with width", QStringLiteral("%w{2}"), QStringLiteral("09")},
            {"width not a number", QStringLiteral("%w{x}"), QStringLiteral("9")},
            {"week year", QStringLiteral("%W"), QStringLiteral("2024")},
            {"time with offset", QStringLiteral("%T{hh:nn:ss+60}"), QStringLiteral("14:06:09")},
            {"text after an argument", QStringLiteral("%T{hh}h"), QStringLiteral("14h")},
            {"start time", QStringLiteral("%S{hh:nn}"), QStringLiteral("14:00")},
            {"control characters", QStringLiteral("a%tb%rc%nd"), QStringLiteral("a\tb\rc\nd")},
            {"unique ID and title", QStringLiteral("%g %B"), QStringLiteral("UID-1 Stream title")},
            {"upper case", QStringLiteral("%^B"), QStringLiteral("STREAM TITLE")},
            {"index", QStringLiteral("%$"), QStringLiteral("5")},
            {"index with width", QStringLiteral("%${4}"), QStringLiteral("0005")},
            {"region number", QStringLiteral("%N"), QStringLiteral("7")},
            {"region with width", QStringLiteral("%N{3}"), QStringLiteral("007")},
            {"region code", QStringLiteral("%N{CODE}"), QStringLiteral("NW")},
            {"region code in lower case", QStringLiteral("%N{code}"), QStringLiteral("NW")},
            {"region name", QStringLiteral("%N{Name}"), QStringLiteral("North West")},
            {"runtime data", QStringLiteral("%R{Show}"), QStringLiteral("Morning")},
            {"missing runtime data", QStringLiteral("[%R{None}]"), QStringLiteral("[]")},
            {"values are not expanded again", QStringLiteral("%R{Raw}"), QStringLiteral("%Y")},
            {"computer name", QStringLiteral("%x"), GetLocalComputerName()},
            {"instance name", QStringLiteral("%X"), QStringLiteral("Test")},
            {"listeners without encoder module", QStringLiteral("%#"), QStringLiteral("0")},
            {"double percent", QStringLiteral("100%%"), QStringLiteral("100%")},
            {"lone percent at the end", QStringLiteral("ends in %"), QStringLiteral("ends in %")},
            {"percent before white space", QStringLiteral("50% off %X"), QStringLiteral("50% off Test")},
            {"unknown letters", QStringLiteral("[%q%Z%0{x}]"), QStringLiteral("[]")},
            {"across line breaks", QStringLiteral("one\ntwo %X"), QStringLiteral("one\ntwo Test")},
            {"no placeholder", QStringLiteral("plain"), QStringLiteral("plain")},
        },
        nullptr);
}

TEST_F(ExpandVariablesTest, PlaceholderFormsOfAFileItem)
{
    // The actual duration of 123.456 s gives 1234560000 in units of 100 ns, 123,46 with two
    // decimals and 02:03 as minutes and seconds. The expected end is the clock plus the effective
    // duration: 14:05:09 plus 180 s is 14:08:09. Cue position keys are case-sensitive, unlike the
    // region key, which matches code as well as CODE.
    ExpectExpansions(
        {
            {"title and artist", QStringLiteral("%b - %a"), QStringLiteral("Blue Sky - The Band")},
            {"upper-case title", QStringLiteral("%^b"), QStringLiteral("BLUE SKY")},
            {"comment and end type", QStringLiteral("%C/%E"), QStringLiteral("Live/Fade")},
            {"database and external ID", QStringLiteral("%U/%V"), QStringLiteral("DB7/EXT1")},
            {"icon", QStringLiteral("%k %K"), QStringLiteral("icon.png YWJj")},
            {"item type key and caption", QStringLiteral("%I/%J"), QStringLiteral("Voice/Voice Track")},
            {"attribute", QStringLiteral("%u{Mood}"), QStringLiteral("Happy")},
            {"actual duration in 100 ns", QStringLiteral("%d"), QStringLiteral("1234560000")},
            {"actual duration", QStringLiteral("%e"), QStringLiteral("123,456")},
            {"actual duration with decimals", QStringLiteral("%e{2}"), QStringLiteral("123,46")},
            {"actual duration as duration", QStringLiteral("%e{nn:ss}"), QStringLiteral("02:03")},
            {"duration forms", QStringLiteral("%l|%l{1}|%L"), QStringLiteral("185|185,0|00:03:05")},
            {"effective duration forms", QStringLiteral("%p|%P"), QStringLiteral("180|00:03:00")},
            {"expected end", QStringLiteral("%F{hh:nn:ss}"), QStringLiteral("14:08:09")},
            {"cue position", QStringLiteral("%c{CueOut}"), QStringLiteral("170,25")},
            {"cue position keys are exact", QStringLiteral("[%c{cueout}%c{Nope}]"), QStringLiteral("[]")},
            {"file path parts", QStringLiteral("%1|%2|%3|%4"), QStringLiteral("/music/a.b.mp3|a.b.mp3|a.b|a")},
            {"file tag", QStringLiteral("%i{Album}"), QStringLiteral("Best")},
            {"general letters still apply", QStringLiteral("%X %N{3}"), QStringLiteral("Test 007")},
        },
        fFileItem.Get());
}

TEST_F(ExpandVariablesTest, LettersAnItemCannotAnswerGiveEmptyText)
{
    // The stream has the playable capability alone. Letters that need cue positions, a file or a
    // foreseeable end give nothing and raise no error, although the item has an effective duration
    // of 60 seconds.
    ExpectExpansions(
        {
            {"cue position of a non-cueable item", QStringLiteral("[%c{CueOut}]"), QStringLiteral("[]")},
            {"no end of an endless stream", QStringLiteral("[%F{hh:nn}]"), QStringLiteral("[]")},
            {"file letters of a non-file item", QStringLiteral("[%1%2%3%4%i{Album}]"), QStringLiteral("[]")},
            {"missing attribute", QStringLiteral("[%u{Mood}]"), QStringLiteral("[]")},
            {"the item's own fields", QStringLiteral("%b"), QStringLiteral("Radio")},
        },
        fStreamItem.Get());
}

TEST_F(ExpandVariablesTest, DateLettersShowTheContextTimeOrTheInstanceClock)
{
    // This overload takes no context, so the date comes from the instance's clock.
    EXPECT_EQ(ExpandVariables(&fInstance, QStringLiteral("%D.%M.%Y")), QStringLiteral("01.03.2024"));

    // 3 January 2021 belongs to the last ISO week of 2020.
    TExpandVariablesContext context;
    // A Sunday. The week number and the week year follow ISO rules and give 2020-53, while the
    // calendar year is still 2021, so the two year letters must not be exchanged.
    context.CurrentTime = At(2021, 1, 3, 23, 59, 58);
    EXPECT_EQ(ExpandVariablesInContext(&fInstance, context, QStringLiteral("%W-%w{2} %Y %h:%m:%s")),
              QStringLiteral("2020-53 2021 23:59:58"));
}

TEST_F(ExpandVariablesTest, ListenersComeFromTheEncoderModule)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    fInstance.SetModules(modules.Get());
    // A module that is present but returns an empty encoder reference counts as zero listeners,
    // the same as no module at all.
    modules->Add(MakeInstanceObject<TFakeEncoderModule>(&fInstance, TRef<IEncoder>()).Get());
    EXPECT_EQ(ExpandVariables(&fInstance, QStringLiteral("%#")), QStringLiteral("0")) << "a module without encoder";

    const TRef<TModuleList> withEncoder = MakeRef<TModuleList>();
    // Replaces the list as a whole, so the encoder found next is the one with 42 listeners and not
    // the empty one.
    fInstance.SetModules(withEncoder.Get());
    withEncoder->Add(MakeInstanceObject<TFakeEncoderModule>(&fInstance, MakeRef<TFakeEncoder>(42)).Get());
    EXPECT_EQ(ExpandVariables(&fInstance, QStringLiteral("%# listening")), QStringLiteral("42 listening"));
    // The fixture's instance outlives the local lists, so it is detached from them before they go
    // out of scope.
    fInstance.SetModules(nullptr);
}

TEST_F(ExpandVariablesTest, ErrorsOfTheFormattingReachTheCaller)
{
    // A day number far beyond the calendar that can be formatted. The error has to leave the
    // expansion as it is, not turn into empty text.
    fContext.StartTime = TDateTime(1e9);
    EXPECT_THROW(ExpandVariablesEx(&fInstance, fContext, nullptr, QStringLiteral("%S{hh:nn}")), EConvertError);
}

// Templates come from outside: a width must not make the expansion
// allocate gigabytes, nor a run of "+" signs walk a playlist for nothing.
TEST_F(ExpandVariablesTest, WidthsAndPlusCountsAreBounded)
{
    // The largest width that is still accepted: the index 5 is padded with zeros to 4096
    // characters.
    EXPECT_EQ(ExpandVariablesEx(&fInstance, fContext, nullptr, QStringLiteral("%${4096}")).size(), 4096);
    // The limit applies to index, region and week alike. 4097 is the first width refused, and the
    // long digit run exceeds 64 bits, so a failed number conversion must also end in the limit
    // message and not in an ignored width.
    for (const QString& tooLarge : {QStringLiteral("%${999999999}"), QStringLiteral("%${4097}"),
                                    QStringLiteral("%N{99999999999999999999999}"), QStringLiteral("%w{100000}")}) {
        SCOPED_TRACE(tooLarge.toStdString());
        try {
            ExpandVariablesEx(&fInstance, fContext, nullptr, tooLarge);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("at most 4096"))) << e.what();
        }
    }
    // Created before the playlist and therefore destroyed after it.
    const TRealPlaylistRuntime runtime;
    const TRef<TTemporaryPlaylist> playlist = MakeInstanceObject<TTemporaryPlaylist>(&fInstance);
    // The playlist is empty, but the instance name does not depend on an item, so 4096 plus signs
    // are accepted and have no effect. One more is refused, even for such a letter.
    EXPECT_EQ(ExpandPlaylistVariables(&fInstance, fContext, playlist.Get(), u'%' + QString(4096, u'+') + u'X'),
              QStringLiteral("Test"));
    EXPECT_THROW(ExpandPlaylistVariables(&fInstance, fContext, playlist.Get(), u'%' + QString(4097, u'+') + u'X'),
                 EConvertError);
}

TEST_F(ExpandVariablesTest, ContextFromALoggingEvent)
{
    // Every field gets a value that differs from its default, so a field left out of the
    // conversion is noticed.
    TLoggingEvent event;
    event.CurrentTimestamp = At(2024, 5, 6, 7, 8, 9);
    event.ActualDuration = 12.5;
    event.StartTime = At(2024, 5, 6, 7, 7, 0);
    event.UniqueID = QStringLiteral("U1");
    event.CurrentTitle = QStringLiteral("Now playing");
    event.Region = 3;
    const TExpandVariablesContext context = TExpandVariablesContext::FromLoggingEvent(event);
    EXPECT_EQ(context.CurrentTime, event.CurrentTimestamp);
    EXPECT_EQ(context.ActualDuration, 12.5);
    EXPECT_EQ(context.StartTime, event.StartTime);
    EXPECT_EQ(context.UniqueID, QStringLiteral("U1"));
    EXPECT_EQ(context.CurrentTitle, QStringLiteral("Now playing"));
    EXPECT_EQ(context.Region, 3);
    // A logging event supplies no index, so the context keeps the default.
    EXPECT_EQ(context.Index, 0);

    const TExpandVariablesContext initial = TExpandVariablesContext::Default();
    // The value -1 stands for no current time and makes the instance's clock apply. The start time
    // has no such mark and begins as a plain default date.
    EXPECT_EQ(initial.CurrentTime, TDateTime(-1.0));
    EXPECT_EQ(initial.StartTime, TDateTime());
    EXPECT_TRUE(initial.UniqueID.isEmpty() && initial.CurrentTitle.isEmpty());
    EXPECT_EQ(initial.ActualDuration, 0.0);
    EXPECT_EQ(initial.Index, 0);
    EXPECT_EQ(initial.Region, 0);
}

TEST_F(ExpandVariablesTest, PlusSignsPickFollowingItemsOfThePlaylist)
{
    const TRealPlaylistRuntime runtime;
    // Calculates no times, so the start set below stays.
    const TRef<TTemporaryPlaylist> playlist = MakeInstanceObject<TTemporaryPlaylist>(&fInstance);
    const TRef<TFakePlaylistItem> first = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    first->SetTitle(QStringLiteral("First"));
    const TRef<TFakePlaylistItem> second = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    second->SetTitle(QStringLiteral("Second"));
    playlist->Add(first.Get());
    playlist->Add(second.Get());
    // Index 1 is the second item. Its calculated start lies well away from the clock, so the
    // result shows which of the two was used.
    playlist->GetMetadata(1)->SetStartTime(sttCalculated, At(2024, 3, 1, 15, 0, 0));

    TExpandVariablesContext context;
    context.CurrentTime = At(2024, 3, 1, 14, 5, 9);
    // The current item's start is the current time less the duration played so far: 14:05:09 minus
    // 69 s gives 14:04:00.
    context.ActualDuration = 69.0;
    // Each plus sign moves one item forward from the first, so two signs run past the end of this
    // list. Item letters are then empty, while the start letter falls back to 14:04:00, the start
    // of the current item. The caret for upper case has to follow the plus signs. A plus sign
    // without a letter disappears, but the space after it stays.
    const struct
    {
        const char* Name;
        QString Template;
        QString Expected;
    } cases[] = {
        {"current and next item", QStringLiteral("%b|%+b|%++b"), QStringLiteral("First|Second|")},
        {"upper case after the plus signs", QStringLiteral("%+^b"), QStringLiteral("SECOND")},
        {"start of the current item", QStringLiteral("%S{hh:nn:ss}"), QStringLiteral("14:04:00")},
        {"calculated start of the next item", QStringLiteral("%+S{hh:nn:ss}"), QStringLiteral("15:00:00")},
        {"start without item", QStringLiteral("%++S{hh:nn:ss}"), QStringLiteral("14:04:00")},
        {"general letters", QStringLiteral("%++X 100%%"), QStringLiteral("Test 100%")},
        {"lone plus", QStringLiteral("[%+ ]"), QStringLiteral("[ ]")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ExpandPlaylistVariables(&fInstance, context, playlist.Get(), row.Template), row.Expected);
    }

    // Without a playlist the item letters are empty and the general letters still work.
    EXPECT_EQ(ExpandPlaylistVariables(&fInstance, context, nullptr, QStringLiteral("[%b]%X")),
              QStringLiteral("[]Test"));
    // The instance's clock stands in for a context without a time.
    EXPECT_EQ(ExpandPlaylistVariables(&fInstance, TExpandVariablesContext::Default(), playlist.Get(),
                                      QStringLiteral("%S{yyyy-mm-dd hh:nn:ss}")),
              QStringLiteral("2024-03-01 14:05:09"));
}

TEST_F(ExpandVariablesTest, ImportFileNames)
{
    const TDateTime date = At(2024, 3, 1);
    // Here the width stands between the percent sign and the letter, as in %2B, not in braces
    // after it. Braces still select the region's code or name, in lower case too. A delimiter is
    // put between folder and name unless the folder already ends with one.
    const struct
    {
        const char* Name;
        QString Folder;
        QString Template;
        QString Expected;
    } cases[] = {
        {"date and padded block", QStringLiteral("/srv/imp"), QStringLiteral("%Y%M%D-%2B.txt"),
         QStringLiteral("/srv/imp/20240301-07.txt")},
        {"folder with delimiter", QStringLiteral("/srv/imp/"), QStringLiteral("%B.txt"),
         QStringLiteral("/srv/imp/7.txt")},
        {"block and region forms", QStringLiteral("/i"), QStringLiteral("%B_%3B_%2N_%3N_%N{code}_%N{name}"),
         QStringLiteral("/i/7_007_07_007_NW_North West")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(FormatImportFileName(&fInstance, row.Folder, row.Template, 7, 7, date), row.Expected);
    }
    // The fifth argument is the block and the fourth the region. A width pads but never shortens:
    // block 123 stays 123 with width 2.
    EXPECT_EQ(FormatImportFileName(&fInstance, QStringLiteral("/i"), QStringLiteral("%2B-%B"), 0, 123, date),
              QStringLiteral("/i/123-123"));
}

} // namespace
