/*
 * Saves a small playlist as HTML pages and compares the bytes on disk, and checks the text
 * escaping those pages rely on. The fixture builds one sample playlist and writes it through an
 * exporter looked up by class ID: "HTML" gives the plain page, "ExtHTML" adds start times and
 * attribute columns. Tests that need other content change the playlist or the instance before
 * saving, because the page shows what they hold at that moment. The last test hands both kinds of
 * page to the external tidy program where that is installed.
 */
#include "Playlist/Formats/HTMLPlaylistExporter.h"

#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/DateTimeFormat.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

class HTMLPlaylistExporterTest : public testing::Test
{
protected:
    TRef<IPlaylistItem> Item(const QString& iArtist, const QString& iTitle, double iDuration)
    {
        const TRef<TTestTimingItem> item = MakeInstanceObject<TTestTimingItem>(&fEnvironment.Instance());
        item->SetArtist(iArtist);
        item->SetTitle(iTitle);
        item->SetDuration(iDuration);
        return item;
    }

    // Gives back the full path so that the caller can read the page. The name goes into the
    // environment's folder, so two saves in one test need two names if both pages are to be kept.
    QString Write(const QString& iClassID, IPlaylist* iPlaylist, const QString& iName)
    {
        const QString path = fEnvironment.Path(iName);
        fEnvironment.ExporterOf(iClassID)->SavePlaylist(iPlaylist, path, nullptr);
        return path;
    }

    // A playlist of a song with two ramps, a hard-timed jingle with an
    // attribute and an excluded item with markup in its texts.
    TRef<IPlaylist> SmallPlaylist()
    {
        const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
        playlist->SetTitle(QStringLiteral("News at 7"));
        const TRef<IPlaylistItem> song = Item(QStringLiteral("Ann & Bob"), QStringLiteral("Song"), 185.0);
        // The cue-in shifts what the page shows: the duration 185 - 2 = 183 seconds appears as
        // 00:03:03, and the ramps 12 - 2 and 32 - 2 appear as 00:10/00:30.
        song->SetCuePosition(ptCueIn, 2.0);
        song->SetCuePosition(ptRamp1, 12.0);
        song->SetCuePosition(ptRamp2, 32.0);
        song->SetEndType(QStringLiteral("Fade"));
        playlist->Add(song.Get());
        const TRef<IPlaylistItem> jingle = Item(QString(), QStringLiteral("Jingle"), 5.0);
        // The angle brackets let the attribute column of the extended page prove that attribute
        // values are escaped as titles are.
        jingle->GetAttributes()->SetValue(QStringLiteral("Mood"), QStringLiteral("<calm>"));
        playlist->Add(jingle.Get());
        const TRef<IPlaylistItem> excluded = Item(QStringLiteral("\"Q\""), QStringLiteral("<b>x</b>"), 60.0);
        excluded->SetTiming(timExcluded);
        playlist->Add(excluded.Get());
        return playlist;
    }

    TPlaylistStorageEnvironment fEnvironment;
};

TEST(HTMLTextTest, EscapesEntitiesBlankRunsAndWhatTheCodePageLacks)
{
    // In a run of blanks every second one becomes &nbsp;, so three blanks give blank, &nbsp;,
    // blank. A character without a named entity becomes a decimal reference: U+03AD gives &#941;.
    // The musical note takes two UTF-16 units in a QString but must come out as the single
    // reference 127925 (U+1F3B5).
    const struct {
        QString Text;
        QString HTML;
    } cases[] = {
        {QStringLiteral("Plain_Text 42"), QStringLiteral("Plain_Text 42")},
        {QStringLiteral("Tom  &  Jerry"), QStringLiteral("Tom &nbsp;&amp; &nbsp;Jerry")},
        {QStringLiteral("a   b"), QStringLiteral("a &nbsp; b")},
        {QStringLiteral("<\"'>"), QStringLiteral("&lt;&quot;&apos;&gt;")},
        {QStringLiteral("Café – ß"), QStringLiteral("Caf&eacute; &ndash; &szlig;")},
        {QStringLiteral("Ωμέγα"), QStringLiteral("&Omega;&mu;&#941;&gamma;&alpha;")},
        {QStringLiteral("10€ + €"), QStringLiteral("10&euro; + &euro;")},
        {QString::fromUtf8("\xE6\x9D\xB1\xF0\x9F\x8E\xB5"), QStringLiteral("&#26481;&#127925;")},
        {QStringLiteral("%/()-"), QStringLiteral("%/()-")},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(TextToHTML(testCase.Text), testCase.HTML) << qPrintable(testCase.Text);
}

TEST_F(HTMLPlaylistExporterTest, PlainPageHasOneRowPerItemWithoutStartOrAttributes)
{
    const TRef<IPlaylist> playlist = SmallPlaylist();
    const QString path = Write(QStringLiteral("HTML"), playlist.Get(), QStringLiteral("plain.html"));
    const QByteArray page = ReadTestFile(path);

    // Line ends are compared as CRLF, and the title must come first in the head, so a change in
    // layout or line ends fails here.
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>News at 7</title>\r\n")) << page.data();
    EXPECT_TRUE(page.contains("<h1>News at 7</h1>\r\n<table class=\"playlist\" style=\"width: 100%\">\r\n"));
    EXPECT_TRUE(page.endsWith("</tr>\r\n</table>\r\n</body>\r\n</html>\r\n")) << page.data();
    EXPECT_TRUE(page.contains("<tr class=\"item\">\r\n"
                              "<td class=\"itemposition\">1</td>\r\n"
                              "<td>\r\n"
                              "<span class=\"itemtitle\">Song</span><br />\r\n"
                              "<span class=\"itemartist\">Ann &amp; Bob</span><br />\r\n"
                              "</td>\r\n"
                              "<td class=\"itemduration\">00:03:03</td>\r\n"
                              "<td class=\"itemramp\">00:10/00:30</td>\r\n"
                              "<td class=\"itemending\">Fade</td>\r\n"
                              "</tr>\r\n"))
        << page.data();
    // Positions count from 1 and the excluded item takes one too, so it stands third. Its title
    // must arrive as text and not as live markup.
    EXPECT_TRUE(page.contains("<td class=\"itemposition\">3</td>\r\n<td>\r\n"
                              "<span class=\"itemtitle\">&lt;b&gt;x&lt;/b&gt;</span><br />\r\n"
                              "<span class=\"itemartist\">&quot;Q&quot;</span><br />\r\n"));
    EXPECT_FALSE(page.contains("itemstarttime"));
    EXPECT_FALSE(page.contains("itemattribute"));
    EXPECT_EQ(page.count("<tr class=\"item\">"), 3);
}

TEST_F(HTMLPlaylistExporterTest, ExtendedPageShowsStartTimesAndAttributeColumns)
{
    const TRef<TStandardAttributeList> attributes =
        MakeInstanceObject<TStandardAttributeList>(&fEnvironment.Instance(), false);
    // No item of the sample has a Tempo, so that column shows what an attribute without a value
    // looks like.
    for (const QString& name : {QStringLiteral("Mood"), QStringLiteral("Tempo")}) {
        const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fEnvironment.Instance());
        attribute->SetName(name);
        attributes->Add(attribute.Get());
    }
    // The columns come from the instance's standard attributes and not from the items, so the list
    // has to be set before the page is written.
    fEnvironment.Instance().SetStandardAttributes(attributes.Get());
    const TRef<IPlaylist> playlist = SmallPlaylist();
    // With neither a title nor a base time the page falls back to "Untitled"; the overflow test
    // below sets a base time and gets the date instead.
    playlist->SetTitle(QString());
    const QString path = Write(QStringLiteral("ExtHTML"), playlist.Get(), QStringLiteral("ext.html"));
    fEnvironment.Instance().SetStandardAttributes(nullptr);
    const QByteArray page = ReadTestFile(path);

    EXPECT_TRUE(page.contains("<title>Untitled</title>")) << page.data();
    EXPECT_TRUE(page.contains("<h1>Untitled</h1>"));
    EXPECT_EQ(page.count("<td class=\"itemstarttime\">"), 3);
    EXPECT_TRUE(page.contains("<td class=\"itemattribute itemattribute-Mood\">&lt;calm&gt;</td>\r\n"
                              "<td class=\"itemattribute itemattribute-Tempo\"></td>\r\n"))
        << page.data();
    // The column is repeated in all three rows even though it stays empty, which keeps the table's
    // cells aligned.
    EXPECT_EQ(page.count("<td class=\"itemattribute itemattribute-Tempo\">"), 3);
    // The excluded item never shows a start.
    EXPECT_TRUE(page.contains("<td class=\"itemposition\">3</td>\r\n<td class=\"itemstarttime\"></td>\r\n"))
        << page.data();
}

TEST_F(HTMLPlaylistExporterTest, StartColumnMarksOverflowAndUnknownStarts)
{
    const TRef<IPlaylist> playlist = SmallPlaylist();
    // The value counts days, so the fraction .5 is noon. The first item is expected to start
    // exactly then.
    playlist->SetBaseTime(TDateTime(46000.5));
    playlist->SetTitle(QString());
    // Metadata indexes count from 0 and printed positions from 1, so index 1 is the row with
    // position 2.
    playlist->GetMetadata(1)->SetStatusFlags(TPlaylistItemStatusFlags{pisfOverflow});
    const QByteArray page = ReadTestFile(Write(QStringLiteral("ExtHTML"), playlist.Get(), QStringLiteral("o.html")));
    EXPECT_TRUE(page.contains("<td class=\"itemposition\">2</td>\r\n<td class=\"itemstarttime\">-</td>"))
        << page.data();
    EXPECT_FALSE(page.contains("<title>Untitled</title>")) << page.data();
    // The expected text is made with the same formatting call and escaping as the page should use,
    // because the short time format can differ between systems.
    const QString first = QStringLiteral("<td class=\"itemposition\">1</td>\r\n<td class=\"itemstarttime\">%1</td>")
                              .arg(TextToHTML(FormatDateTimeEx(QStringLiteral("tt"), false, TDateTime(46000.5))));
    EXPECT_TRUE(page.contains(first.toLatin1())) << page.data();
    // An empty title is replaced by the formatted date and time of the base time.
    EXPECT_TRUE(page.contains(QStringLiteral("<title>%1</title>")
                                  .arg(TextToHTML(FormatDateTimeEx(QStringLiteral("ddddd t"), false,
                                                                   TDateTime(46000.5))))
                                  .toLatin1()))
        << page.data();
}

TEST_F(HTMLPlaylistExporterTest, StartColumnShowsAQuestionMarkWithoutCalculatedStart)
{
    const TRef<IPlaylist> playlist = SmallPlaylist();
    // A negative calculated start stands for an unknown one and is shown as a question mark,
    // unlike the dash of an overflowing item and the empty cell of an excluded one.
    playlist->GetMetadata(0)->SetStartTime(sttCalculated, TDateTime(-1.0));
    const QByteArray page = ReadTestFile(Write(QStringLiteral("ExtHTML"), playlist.Get(), QStringLiteral("q.html")));
    EXPECT_TRUE(page.contains("<td class=\"itemposition\">1</td>\r\n<td class=\"itemstarttime\">?</td>"))
        << page.data();
}

TEST_F(HTMLPlaylistExporterTest, PagesAreValidForTidy)
{
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty())
        GTEST_SKIP() << "tidy is not installed: the pages' validity is not checked";
    const TRef<IPlaylist> playlist = SmallPlaylist();
    for (const QString& classID : {QStringLiteral("HTML"), QStringLiteral("ExtHTML")}) {
        const QString path = Write(classID, playlist.Get(), classID + QStringLiteral(".html"));
        QProcess process;
        // Empty title or artist spans are valid; tidy would only warn that
        // it drops them when cleaning up.
        process.start(tidy, {QStringLiteral("-e"), QStringLiteral("-q"), QStringLiteral("--drop-empty-elements"),
                             QStringLiteral("no"), path});
        // The limit is in milliseconds. A timeout ends the whole test, so the second page is then
        // not checked.
        ASSERT_TRUE(process.waitForFinished(30000));
        // Tidy exits with 1 for warnings and 2 for errors, so 0 demands a page without either.
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(classID) << ": "
                                         << process.readAllStandardError().toStdString();
    }
}
