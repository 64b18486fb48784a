// The library importers and exporters on a SQLite library: the own CSV
// format both ways, the other systems' files, the Access-file mapping over
// a table reader given by the test, and the Raduga exports.

#include "DB/Exchange/CSVLibraryExchange.h"
#include "DB/Exchange/CarmenLibraryImporters.h"
#include "DB/Exchange/OtherSystemsLibraryImporters.h"
#include "DB/Exchange/RadugaLibraryExporters.h"
#include "DB/Exchange/LibraryExchangeFixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Completes the class that the fixture header declares with KV_CLASS. Two test sources include
// that header, so the definition stands in one of them.
KV_DEFINE_CLASS(TExchangeAccess, [](TClassInfoBuilder<TExchangeAccess>&) {})

namespace {

class LibraryExchangeTest : public ::testing::Test, public TLibraryExchangeFixture
{
protected:
    LibraryExchangeTest()
        : TLibraryExchangeFixture(seSQLite)
    {
    }

    template <class T>
    TRef<T> Make()
    {
        // Ties the object to the fixture's instance, whose configuration is fConfig, so that
        // options a test writes there can reach it.
        return MakeInstanceObject<T>(&Instance());
    }

    TRef<IStrings> Settings(const QString& iFile)
    {
        const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
        settings->SetValue(QStringLiteral("Filename"), Path(iFile));
        return settings;
    }
    TRef<IStrings> IDs(const QStringList& iIDs) { return MakeRef<TStringsAdapter>(iIDs); }
};

// ---- the own CSV format ----

TEST_F(LibraryExchangeTest, CSVImportMatchesAndReportsOnlyWhatChanged)
{
    // The title is stored in lower case on purpose: "Waterloo" in a file then matches this song
    // without case and still differs as text, which makes it a change to report.
    const QString song = AddSong(QStringLiteral("Abba"), QStringLiteral("waterloo"), [](IPlaylistItem* iItem) {
        iItem->SetDuration(183.25);
        iItem->SetExternalID(QStringLiteral("X1"));
        iItem->AsFile()->SetLevel(ltPeak, -3);
    });
    struct TCase
    {
        const char* Name;
        QByteArray File;
        bool Exact;
        int Modified;
        int New;
    };
    const QByteArray id = song.toUtf8();
    // The cases run one after another against the same song. Durations are compared to three
    // decimals: 183.2501 equals the stored 183.250, while 183.251 differs by a thousandth. A dash
    // and an empty cell are different things: the dash leaves the value alone, the empty level
    // replaces it. In the second case the filename would match the song, but the unknown ID
    // decides and nothing is reported.
    const TCase cases[] = {
        {"a dash keeps the value", "ID,Title\r\n" + id + ",-\r\n", false, 0, 0},
        {"an unknown ID skips the line even with a known file", "ID,Filename\r\n99999," +
             LocalName(QStringLiteral("waterloo.mp3")).toUtf8() + "\r\n", false, 0, 0},
        {"a duration within three decimals is unchanged", "ID,Duration\r\n" + id + ",183.2501\r\n", false, 0, 0},
        {"a duration beyond three decimals changes", "ID,Duration\r\n" + id + ",183.251\r\n", false, 1, 0},
        {"artist and title match without case", "Artist,Title\r\nABBA,Waterloo\r\n", false, 1, 0},
        {"the exact importer creates a dummy instead", "Artist,Title\r\nABBA,Waterloo\r\n", true, 0, 1},
        {"an empty level imports as unknown", "ID,LevelPeak\r\n" + id + ",\r\n", false, 1, 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        WriteText(QStringLiteral("in.csv"), test.File);
        // One arm is converted explicitly because the conditional operator needs a common type,
        // and the two importers come as different TRef types.
        const TRef<TBaseCSVDBImporter> importer =
            test.Exact ? TRef<TBaseCSVDBImporter>(Make<TExactCSVDBImporter>()) : Make<TCSVDBImporter>();
        const TReports reports = Import(*importer, QStringLiteral("in.csv"));
        EXPECT_EQ(reports.Modified.size(), test.Modified);
        EXPECT_EQ(reports.New.size(), test.New);
    }
    // Two changed columns in one record give one report that carries both. The empty level arrives
    // as -1000, the value for an unknown level, and the duration is taken over with its third
    // decimal.
    WriteText(QStringLiteral("in.csv"), "ID,LevelPeak,Duration\r\n" + id + ",,183.251\r\n");
    const TReports reports = Import(*Make<TCSVDBImporter>(), QStringLiteral("in.csv"));
    ASSERT_EQ(reports.Modified.size(), 1);
    EXPECT_EQ(reports.Modified[0]->AsFile()->GetLevel(ltPeak), -1000);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetDuration(), 183.251);
    // No ExternalID column: the external ID stays.
    EXPECT_EQ(reports.Modified[0]->GetExternalID(), QStringLiteral("X1"));
}

TEST_F(LibraryExchangeTest, CSVImportReadsDelimitersFromTheHeaderAndQuotedLineBreaks)
{
    const QString song = AddSong(QStringLiteral("A"), QStringLiteral("Song"));
    const QByteArray id = song.toUtf8();
    struct TCase
    {
        const char* Name;
        QByteArray File;
        QString Comment;
    };
    // The delimiter comes from the header line, so a TAB that first appears inside a quoted cell
    // must not turn a comma file into a tabbed one. In the last case the record spans two lines:
    // the CR LF stays part of the comment, each doubled quote becomes one, and Title is still
    // found behind the cell.
    const TCase cases[] = {
        {"semicolons", "\"ID\";\"Comment\"\r\n\"" + id + "\";\"one, two\"\r\n", QStringLiteral("one, two")},
        {"a TAB inside quotes of a comma file", "ID,Comment\r\n" + id + ",\"a\tb\"\r\n", QStringLiteral("a\tb")},
        {"tabs", "ID\tComment\r\n" + id + "\tplain\r\n", QStringLiteral("plain")},
        {"a quoted line break", "ID,Comment,Title\r\n" + id + ",\"first\r\nsecond \"\"quoted\"\"\",Song\r\n",
         QStringLiteral("first\r\nsecond \"quoted\"")},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        WriteText(QStringLiteral("in.csv"), test.File);
        const TReports reports = Import(*Make<TCSVDBImporter>(), QStringLiteral("in.csv"));
        // An assertion rather than an expectation, since the next lines read element 0 of the
        // list.
        ASSERT_EQ(reports.Modified.size(), 1);
        EXPECT_EQ(reports.Modified[0]->GetComment(), test.Comment);
        // Three of the files have no Title column and must leave the title as stored. In the
        // fourth the title follows the multi-line cell, so a record split at the wrong place would
        // show up here.
        EXPECT_EQ(reports.Modified[0]->GetTitle(), QStringLiteral("Song"));
    }
}

TEST_F(LibraryExchangeTest, CSVImportStopsOnLookupFailuresOtherThanNotFound)
{
    const QString song = AddSong(QStringLiteral("A"), QStringLiteral("Song"));
    // Makes any request for this song throw, whether in a batch or on its own. An ID that is not
    // found skips its line, but a lost connection has to reach the caller; otherwise edits would
    // be dropped while the import seemed to succeed.
    fAccess->FailingIDs.insert(song);
    WriteText(QStringLiteral("in.csv"), "ID,Comment\r\n" + song.toUtf8() + ",changed\r\n");
    EXPECT_EQ(MessageOf([&] { Import(*Make<TCSVDBImporter>(), QStringLiteral("in.csv")); }),
              QStringLiteral("connection lost"));
}

// The IDs of up to a hundred records go to the library in one request;
// an ID in another form (zero-padded, not a number) is asked on its own,
// and an unknown one still skips only its line.
TEST_F(LibraryExchangeTest, CSVImportLooksUpTheIDsOfAHundredRecordsAtOnce)
{
    const QString a = AddSong(QStringLiteral("A"), QStringLiteral("One"));
    const QString b = AddSong(QStringLiteral("B"), QStringLiteral("Two"));
    const QString c = AddSong(QStringLiteral("C"), QStringLiteral("Three"));
    // Eight digits with leading zeros: an ID of 3 becomes 00000003. It names the same song as c
    // but is not the form in which the library returns the ID.
    const QString padded = QStringLiteral("%1").arg(c.toInt(), 8, 10, QChar(u'0'));
    QByteArray text("ID,Comment\r\n");
    QStringList expected;
    // Odd lines name a and even lines b, so the same two IDs recur throughout. Three lines are
    // replaced: 50 gets an unknown number, 150 the padded ID and 151 a text that is no number. The
    // line number in each comment makes it possible to check which lines were applied and in what
    // order.
    for (int line = 1; line <= 201; ++line) {
        QString id = line % 2 ? a : b;
        if (line == 50)
            id = QStringLiteral("999999");
        else if (line == 150)
            id = padded;
        else if (line == 151)
            id = QStringLiteral("x1");
        text += id.toUtf8() + ",\"changed, " + QByteArray::number(line) + "\"\r\n";
        if (line != 50 && line != 151)
            expected << (line == 150 ? c : id) + QStringLiteral(": changed, ") + QString::number(line);
    }
    WriteText(QStringLiteral("in.csv"), text);
    fAccess->BatchSizes.clear();
    // Repeated IDs count once per batch. The first batch covers records 1 to 99 and asks for a, b
    // and 999999, which makes 3. The second covers records 100 to 199 and asks for a and b, as the
    // odd forms in 150 and 151 are left out. The last covers records 200 and 201, again b and a.
    const TReports reports = Import(*Make<TCSVDBImporter>(), QStringLiteral("in.csv"));
    // The header and 99 records, 100 records, the last 2.
    EXPECT_EQ(fAccess->BatchSizes, (QList<int>{3, 2, 2}));
    // The unknown 999999 is missing here: once the batch has not returned it, it is not asked for
    // again on its own.
    EXPECT_EQ(fAccess->SingleLookups, (QStringList{padded, QStringLiteral("x1")}));
    QStringList modified;
    // Songs a and b come back many times, once for each of their lines, so this list compares
    // repeats and order as well as content.
    for (const TRef<IPlaylistItem>& item : reports.Modified)
        modified << item->GetDatabaseID() + QStringLiteral(": ") + item->GetComment();
    EXPECT_EQ(modified, expected);
    EXPECT_TRUE(reports.New.isEmpty());
}

TEST_F(LibraryExchangeTest, ImportReadsAStreamWithALineCap)
{
    // The quoted cell alone is ten bytes over the limit, so the result does not depend on whether
    // the ID, the quotes or the line end are counted. The import must end with an error and not
    // with a shortened comment.
    WriteText(QStringLiteral("long.csv"), "ID,Comment\r\n1,\"" + QByteArray(cMaxImportRecordBytes + 10, 'x') + "\"\r\n");
    EXPECT_TRUE(MessageOf([&] { Import(*Make<TCSVDBImporter>(), QStringLiteral("long.csv")); })
                    .contains(QStringLiteral("longer than")));
    EXPECT_TRUE(MessageOf([&] { Import(*Make<TCSVDBImporter>(), QStringLiteral("missing.csv")); })
                    .startsWith(QStringLiteral("Cannot open file")));
}

TEST_F(LibraryExchangeTest, CSVExportWritesEveryColumnWithTheConfiguredDelimiter)
{
    const QString song = AddSong(QStringLiteral("A"), QStringLiteral("Song"), [](IPlaylistItem* iItem) {
        iItem->SetCuePosition(ptStartNext, 183.25);
        iItem->SetComment(QStringLiteral("say \"hi\""));
    });
    Make<TCSVDBExporter>()->ExportItemsByID(fAccess.Get(), IDs({song}).Get(), nullptr,
                                            Settings(QStringLiteral("out.csv")).Get());
    // Splitting the whole file at CR LF works here because none of the song's values contains a
    // line break.
    const QStringList lines = QString::fromUtf8(ReadText(QStringLiteral("out.csv"))).split(QStringLiteral("\r\n"));
    // The header and at least one record must be there before lines[0] and lines[1] are read.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"ID\",\"ExternalID\",\"Filename\",\"Title\"")));
    const QStringList header = SplitCSVRecord(lines[0], u',');
    const QStringList values = SplitCSVRecord(lines[1], u',');
    // Values are found through the header, so the checks do not depend on column positions, but
    // each name looked up must exist in it. Cue points are written with three decimals: 183.25
    // becomes 183.250.
    EXPECT_EQ(values[header.indexOf(QStringLiteral("StartNext"))], QStringLiteral("183.250"));
    EXPECT_EQ(values[header.indexOf(QStringLiteral("Comment"))], QStringLiteral("say \"hi\""));
    // This song has neither a peak level nor a cue-in point. Both cells stay empty, so no number
    // such as -1000 or 0 stands in for a missing value.
    EXPECT_EQ(values[header.indexOf(QStringLiteral("LevelPeak"))], QString());
    EXPECT_EQ(values[header.indexOf(QStringLiteral("CueIn"))], QString());

    // The configured text is a backslash followed by the letter t, two characters. The exporter
    // has to turn it into a real TAB, as the header check below shows.
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("CSVDBExport"), QStringLiteral("Delimiter"),
                         QStringLiteral("\\t"));
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("CSVDBExport"), QStringLiteral("QuoteChar"),
                         QString());
    Make<TCSVZeroPadDBExporter>()->ExportItemsByID(fAccess.Get(), IDs({song}).Get(), nullptr,
                                                   Settings(QStringLiteral("out.tsv")).Get());
    const QString text = QString::fromUtf8(ReadText(QStringLiteral("out.tsv")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("ID\tExternalID\tFilename\t")));
    EXPECT_FALSE(text.contains(u'"') && !text.contains(QStringLiteral("say \"hi\"")));
    // The line break in front ties the match to the start of a record. With an ID of 1 the text
    // looked for is 00000001 followed by a TAB.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n%1\t").arg(song.toInt(), 8, 10, QChar(u'0'))));
}

// A plain test without the fixture, as the quoting functions work on strings and need no library.
TEST(CSVValueTest, QuotesDoubleTheQuoteCharacterOnly)
{
    struct TCase
    {
        QString Value;
        QChar Quote;
        bool Quoted;
        QString Expected;
    };
    // In the fourth case the four quotes inside the text become eight, and the enclosing pair
    // comes on top. With an apostrophe as quote character the apostrophe is doubled and the double
    // quotes stay as they are. Without quoting the text passes through untouched, and an empty
    // value with quoting is still written as a pair of quotes.
    const TCase cases[] = {
        {QString(), u'"', true, QStringLiteral("\"\"")},
        {QStringLiteral("plain, text"), u'"', true, QStringLiteral("\"plain, text\"")},
        {QStringLiteral("\""), u'"', true, QStringLiteral("\"\"\"\"")},
        {QStringLiteral("a\"b\"\"c\""), u'"', true, QStringLiteral("\"a\"\"b\"\"\"\"c\"\"\"")},
        {QStringLiteral("it's \"x\""), u'\'', true, QStringLiteral("'it''s \"x\"'")},
        {QStringLiteral("as \"is\""), u'"', false, QStringLiteral("as \"is\"")},
    };
    for (const TCase& test : cases) {
        EXPECT_EQ(QuoteCSVValue(test.Value, test.Quote, test.Quoted), test.Expected) << test.Value.toStdString();
        // The text already present shows that AppendCSVValue adds to the string instead of
        // replacing it, and it makes the value field 1 when the record is split again. The reading
        // back is limited to double quotes because SplitCSVRecord is given a delimiter but no
        // quote character.
        QString appended = QStringLiteral("x,");
        AppendCSVValue(appended, test.Value, test.Quote, test.Quoted);
        EXPECT_EQ(appended, QStringLiteral("x,") + test.Expected);
        // What the importer reads back.
        if (test.Quoted && test.Quote == u'"')
            EXPECT_EQ(SplitCSVRecord(appended, u',').value(1), test.Value);
    }
}

// ---- the batch loop and the Raduga files ----

TEST_F(LibraryExchangeTest, ExportsByIDAskInBatchesOfAHundred)
{
    // No songs are stored for these IDs. The test looks at the sizes of the requests, which are
    // logged before the lookup takes place.
    QStringList ids;
    for (int index = 0; index < 250; ++index)
        ids << QString::number(index + 1);
    // The edges matter most: exactly 100 IDs must not lead to a second, empty request, and an
    // empty list must lead to none. 250 IDs give two full batches and a rest of 50.
    for (const auto& [count, batches] : {std::pair{250, QList<int>{100, 100, 50}}, std::pair{100, QList<int>{100}},
                                         std::pair{0, QList<int>{}}}) {
        fAccess->BatchSizes.clear();
        Make<TRadugaAlbumDBExporter>()->ExportItemsByID(fAccess.Get(), IDs(ids.mid(0, count)).Get(), nullptr,
                                                        Settings(QStringLiteral("x.alb")).Get());
        EXPECT_EQ(fAccess->BatchSizes, batches) << count;
    }
    // An empty list still writes the header.
    Make<TRadugaRotationDBExporter>()->ExportItemsByID(fAccess.Get(), IDs({}).Get(), nullptr,
                                                       Settings(QStringLiteral("empty.rotation")).Get());
    EXPECT_EQ(ReadText(QStringLiteral("empty.rotation")), QByteArray("[playlist]\r\nNumberOfEntries=0\r\nNextIndex=1\r\n"));
}

TEST_F(LibraryExchangeTest, RadugaRotationNumbersTheFilesAndRefusesOtherItems)
{
    // The elements of a braced list are evaluated from left to right, so the songs are stored, and
    // their IDs listed, in the order One, Two, Three that the numbered File entries rely on.
    const QStringList ids{AddSong(QStringLiteral("A"), QStringLiteral("One")), AddSong(QStringLiteral("A"), QStringLiteral("Two")),
                          AddSong(QStringLiteral("A"), QStringLiteral("Three"))};
    Make<TRadugaRotationDBExporter>()->ExportItemsByID(fAccess.Get(), IDs(ids).Get(), nullptr,
                                                       Settings(QStringLiteral("r.rotation")).Get());
    EXPECT_EQ(QString::fromLatin1(ReadText(QStringLiteral("r.rotation"))),
              QStringLiteral("[playlist]\r\nNumberOfEntries=3\r\nNextIndex=1\r\nFile1=%1\r\nFile2=%2\r\nFile3=%3\r\n")
                  .arg(LocalName(QStringLiteral("One.mp3")), LocalName(QStringLiteral("Two.mp3")),
                       LocalName(QStringLiteral("Three.mp3"))));

    // An item that is no file, so it has no filename to write into a Raduga list. Its title
    // appears in the error message.
    const TRef<IPlaylistItem> dummy = fLibrary.NewItem("Dummy");
    dummy->SetTitle(QStringLiteral("Note"));
    const QString note = QString::number(fLibrary.Add(dummy.Get()));
    for (const TRef<TLineBasedDBLibraryExporter>& exporter :
         {TRef<TLineBasedDBLibraryExporter>(Make<TRadugaAlbumDBExporter>()),
          TRef<TLineBasedDBLibraryExporter>(Make<TRadugaRotationDBExporter>())}) {
        // The target already exists with known content. The refused item comes second in the list,
        // after a valid file, so an exporter that wrote as it went would have destroyed the old
        // content by the time it failed.
        WriteText(QStringLiteral("old.txt"), "old content");
        EXPECT_EQ(MessageOf([&] {
                      exporter->ExportItemsByID(fAccess.Get(), IDs({ids[0], note}).Get(), nullptr,
                                                Settings(QStringLiteral("old.txt")).Get());
                  }),
                  QStringLiteral("Error: Cannot export the item \"Note\" - only files are supported."));
        EXPECT_EQ(ReadText(QStringLiteral("old.txt")), QByteArray("old content"));
    }
}

TEST_F(LibraryExchangeTest, ShuffledRadugaVariantsShuffleWithTheirSeedAndThePlainOnesKeepTheOrder)
{
    QStringList ids;
    QStringList files;
    for (int index = 0; index < 12; ++index) {
        ids << AddSong(QStringLiteral("A"), QStringLiteral("S%1").arg(index));
        files << LocalName(QStringLiteral("S%1.mp3").arg(index));
    }
    // Each run exports the same IDs to the same file, so differences between results come from the
    // exporter and the seed. Skipping empty parts drops the piece that follows the last CR LF.
    const auto exportWith = [&](const TRef<TLineBasedDBLibraryExporter>& iExporter, quint32 iSeed) {
        iExporter->SetShuffleSeed(iSeed);
        iExporter->ExportItemsByID(fAccess.Get(), IDs(ids).Get(), nullptr, Settings(QStringLiteral("s.txt")).Get());
        return QString::fromLatin1(ReadText(QStringLiteral("s.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    // The plain exporter accepts a seed as well but must not let it affect the order.
    EXPECT_EQ(exportWith(Make<TRadugaAlbumDBExporter>(), 7), files);
    const QStringList album = exportWith(Make<TShuffledRadugaAlbumDBExporter>(), 7);
    // The first check needs a seed that does not happen to give the stored order, so replacing the
    // 7 may need another try. The sets then show that the same files are listed, whatever their
    // order.
    EXPECT_NE(album, files);
    EXPECT_EQ(QSet<QString>(album.begin(), album.end()), QSet<QString>(files.begin(), files.end()));
    // A new exporter with the same seed has to repeat the order, which means that the shuffle
    // depends on nothing but the seed and the list.
    EXPECT_EQ(exportWith(Make<TShuffledRadugaAlbumDBExporter>(), 7), album);

    const QStringList rotation = exportWith(Make<TShuffledRadugaRotationDBExporter>(), 7);
    // Three header lines and twelve files make 15. The loop starts behind the header, so index 3
    // is File1 and index 14 is File12.
    ASSERT_EQ(rotation.size(), 15);
    QStringList shuffledFiles;
    for (int index = 3; index < rotation.size(); ++index) {
        // The numbers run upwards even though the files are shuffled: the shuffle comes before the
        // numbering, and just the part after the equals sign changes places.
        EXPECT_TRUE(rotation[index].startsWith(QStringLiteral("File%1=").arg(index - 2)));
        shuffledFiles << rotation[index].section(u'=', 1);
    }
    EXPECT_NE(shuffledFiles, files);
    const QStringList plain = exportWith(Make<TRadugaRotationDBExporter>(), 7);
    EXPECT_EQ(plain[3], QStringLiteral("File1=") + files[0]);
}

// ---- other systems' files ----

QByteArray SAM4Line(int iCount, const QMap<int, QByteArray>& iValues)
{
    // Every field starts as a filler, and the map then replaces chosen ones by their index,
    // counted from 0. A key must be below iCount. Values go in as they are, so a caller that wants
    // quotes around a value includes them.
    QList<QByteArray> fields(iCount, QByteArray("x"));
    for (auto entry = iValues.cbegin(); entry != iValues.cend(); ++entry)
        fields[entry.key()] = entry.value();
    return fields.join(',') + "\r\n";
}

TEST_F(LibraryExchangeTest, SAM4ImportsCuesByTheirSwitches)
{
    // These two cues are there to be kept: the first import below names neither of them, and the
    // second has a fade-out that is switched off.
    const QString song = AddSong(QStringLiteral("A"), QStringLiteral("Song"), [](IPlaylistItem* iItem) {
        iItem->SetCuePosition(ptRamp1, 9);
        iItem->SetCuePosition(ptFadeOut, 170);
    });
    const QByteArray file = LocalName(QStringLiteral("Song.mp3")).toUtf8();
    // One field fewer than the 45 of the record further down. The file is known and the title
    // differs, yet the short record is skipped and nothing is reported.
    WriteText(QStringLiteral("short.csv"), SAM4Line(44, {{1, file}, {15, "Changed"}}));
    EXPECT_TRUE(Import(*Make<TSAM4DBImporter>(), QStringLiteral("short.csv")).Modified.isEmpty());

    // The letters carry milliseconds: c=1500 sets the cue-in to 1.5 seconds and x=183250 the start
    // of the next item to 183.25. Cues that the text does not mention keep their stored values, 9
    // and 170. The header record produces no report.
    WriteText(QStringLiteral("old.csv"),
              SAM4Line(45, {{0, "ID"}}) + SAM4Line(45, {{1, file}, {14, "A"}, {15, "Song"}, {29, "x"}, {36, "\"c=1500 x=183250\""}}));
    TReports reports = Import(*Make<TSAM4DBImporter>(), QStringLiteral("old.csv"));
    ASSERT_EQ(reports.Modified.size(), 1);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptCueIn), 1.5);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptStartNext), 183.25);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptRamp1), 9);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptFadeOut), 170);

    // With this switch off, f=1000 and x=2000 leave their cues alone: the fade-out stays at 170
    // and the start of the next item at 0. The cue-in is still read, so c=500 gives 0.5 seconds.
    fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("SAM4Import"), QStringLiteral("ImportFadeOut"), false);
    WriteText(QStringLiteral("new.csv"), SAM4Line(50, {{0, "songID"}}) +
                                             SAM4Line(50, {{6, file}, {1, "A"}, {2, "Song"}, {34, "x"}, {41, "\"f=1000 x=2000 c=500\""}}));
    reports = Import(*Make<TSAM4NewDBImporter>(), QStringLiteral("new.csv"));
    ASSERT_EQ(reports.Modified.size(), 1);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptCueIn), 0.5);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptFadeOut), 170);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptStartNext), 0);
    EXPECT_EQ(reports.Modified[0]->GetAttributes()->GetValue(QStringLiteral("SAM4 Songtype")), QStringLiteral("x"));
}

TEST_F(LibraryExchangeTest, DRS2006CreatesUnknownFilesAndJoinsTheStoragePathOnce)
{
    // The switches are off, and still the new item below has its title, ramp, fade-out and
    // category. A file that the library does not know yet is filled from the record regardless of
    // them.
    for (const char* key : {"ImportArtist", "ImportTitle", "ImportAlbum", "ImportYear", "ImportComment",
                            "ImportEndType", "ImportRamp", "ImportFadeOut", "ImportCategory"})
        fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("DRS2006Import"), QString::fromLatin1(key), false);
    // The times are hours, minutes and seconds: 00:03:05.5 is 3 * 60 + 5.5 = 185.5 seconds, and
    // 00:03:00 is 180. The second record has too few fields and is passed over.
    WriteText(QStringLiteral("hr.txt"),
              "Artist;\"New Title\";00:03:05.5;Pop;new.mp3;Album;1999;x;Fade;00:00:12;x;x;00:03:00;x;Comment\r\n"
              "short;line\r\n");
    const TReports reports = Import(*Make<TDRS2006v3DBImporter>(), QStringLiteral("hr.txt"));
    ASSERT_EQ(reports.New.size(), 1);
    const TRef<IPlaylistItem> item = reports.New[0];
    // The file gives a bare name and the storage path ends with a slash, so the joined name must
    // contain exactly one between them.
    EXPECT_EQ(item->AsFile()->GetFilename(), LocalName(QStringLiteral("new.mp3")));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("New Title"));
    EXPECT_DOUBLE_EQ(item->GetDuration(), 185.5);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp1), 12);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptFadeOut), 180);
    EXPECT_EQ(item->GetAttributes()->GetValue(QStringLiteral("DRS2006 Category")), QStringLiteral("Pop"));

    fLibrary.Database().Execute(QStringLiteral("UPDATE storages SET defaultLocation=''"));
    // The statement above changes the table behind the back of fAccess. Without dropping its
    // cached configuration the import could go on using the old storage path and would not fail.
    fAccess->InvalidateConfigCache(AllDBCacheConfigParts);
    EXPECT_EQ(MessageOf([&] { Import(*Make<TDRS2006v3DBImporter>(), QStringLiteral("hr.txt")); }),
              QStringLiteral("Cannot determine storage."));
}

TEST_F(LibraryExchangeTest, ImportedDurationsAndPathsReadTheSameEverywhere)
{
    // One to three parts are read from the right as seconds, minutes and hours: 01:02:03.25 is
    // 3600 + 120 + 3.25. Text that is no such number, including one with a decimal comma, gives 0
    // and not an error.
    const std::pair<const char*, double> durations[] = {{"12", 12},       {"1:30", 90},   {"01:02:03.25", 3723.25},
                                                        {"2.5", 2.5},     {"", 0},        {"1,5", 0},
                                                        {"ab:cd", 0}};
    for (const auto& [text, seconds] : durations)
        EXPECT_DOUBLE_EQ(ParseImportedDuration(QString::fromLatin1(text)), seconds) << text;
    // One separator ends up between the parts whether both sides bring one or neither does. A base
    // path written with backslashes is joined with a backslash.
    EXPECT_EQ(JoinStoragePath(QStringLiteral("/music/"), QStringLiteral("/a.mp3")), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(JoinStoragePath(QStringLiteral("/music"), QStringLiteral("a.mp3")), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(JoinStoragePath(QStringLiteral("D:\\Music"), QStringLiteral("a.mp3")), QStringLiteral("D:\\Music\\a.mp3"));
}

TEST_F(LibraryExchangeTest, GSelectorSongsAndLinksMapTheirNodes)
{
    const QString song = AddSong(QStringLiteral("Old"), QStringLiteral("Song"));
    // Maps a node name of the XML file to the item's icon filename; the path in the gs_s:Picture
    // node is expected there after the import.
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("GSelectorImportAttributes"),
                         QStringLiteral("$ICONFILENAME"), QStringLiteral("gs_s:Picture"));
    const QByteArray file = LocalName(QStringLiteral("Song.mp3")).toUtf8();
    // One file serves both importers: the song importer must pass over the Link, and the link
    // importer the Songs. The second Song has an empty fileName and yields no report.
    WriteText(QStringLiteral("songs.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<gs_root:GSelector xmlns:gs_root=\"GSelectorSchemaGS\" xmlns:gs_s=\"SongSchemaGS\" "
              "xmlns:gs_l=\"LinkSchemaGS\" xmlns:gs_pe=\"PEContentSchemaGS\">\n"
              " <gs_s:Song><gs_pe:Media fileName=\"" + file + "\" ID=\"G1\" intro1=\"0:12.5\" hookStart=\"1:00\" "
              "ending=\"Cold\"/><gs_s:Artist name=\"New\"/><gs_s:Title name=\"Song\"/>"
              "<gs_s:Picture>/covers/song.png</gs_s:Picture></gs_s:Song>\n"
              " <gs_s:Song><gs_pe:Media fileName=\"\"/></gs_s:Song>\n"
              " <gs_l:Link><gs_pe:Media fileName=\"/jingles/j.mp3\" ID=\"L1\"/><gs_l:Title name=\"Jingle\"/></gs_l:Link>\n"
              "</gs_root:GSelector>\n");
    // Checks the test data itself for well-formedness where xmllint is installed, so that a typing
    // error in it is not mistaken for a fault of the importer.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty())
        EXPECT_EQ(QProcess::execute(xmllint, {QStringLiteral("--noout"), Path(QStringLiteral("songs.xml"))}), 0);

    TReports reports = Import(*Make<TGSelectorDBImporter>(), QStringLiteral("songs.xml"));
    ASSERT_EQ(reports.Modified.size(), 1);
    EXPECT_TRUE(reports.New.isEmpty());
    const TRef<IPlaylistItem> item = reports.Modified[0];
    // The artist in the file differs from the stored one, so it is the filename that leads to this
    // song. Times are minutes and seconds: 0:12.5 gives 12.5 and 1:00 gives 60.
    EXPECT_EQ(item->GetDatabaseID(), song);
    EXPECT_EQ(item->GetArtist(), QStringLiteral("New"));
    EXPECT_EQ(item->GetExternalID(), QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp1), 12.5);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptHookIn), 60);
    EXPECT_EQ(item->GetEndType(), QStringLiteral("Cold"));
    EXPECT_EQ(item->GetIconFilename(), QStringLiteral("/covers/song.png"));

    // The jingle's file is not in the library, so the link arrives as a new item.
    reports = Import(*Make<TGSelectorLinkDBImporter>(), QStringLiteral("songs.xml"));
    ASSERT_EQ(reports.New.size(), 1);
    EXPECT_EQ(reports.New[0]->GetItemType(), pitJingle);
    EXPECT_EQ(reports.New[0]->GetTitle(), QStringLiteral("Jingle"));

    WriteText(QStringLiteral("broken.xml"), "<gs_root:GSelector");
    // Any message will do, which keeps the test independent of the wording of the XML parser.
    EXPECT_NE(MessageOf([&] { Import(*Make<TGSelectorDBImporter>(), QStringLiteral("broken.xml")); }),
              QStringLiteral("no failure"));
}

// ---- the Access files, through rows given by the test ----

class TRowsReader final : public TImportTableReader
{
public:
    explicit TRowsReader(QList<QVariantMap> iRows) : fRows(std::move(iRows)) {}
    int RecordCount() const override { return int(fRows.size()); }
    // Moves on before comparing, so the first call lands on row 0. With two rows the results are
    // true, true, false. Field reads the current row and may be called only after a Next that
    // returned true.
    bool Next() override { return ++fIndex < fRows.size(); }
    QVariant Field(const QString& iName) const override
    {
        // A column that is missing is an error, while a column that is present with a null value
        // is returned as it is. The two must stay apart, since the rows below use null for empty
        // cells.
        if (!fRows[fIndex].contains(iName))
            throw EMessage(QStringLiteral("Field '%1' not found").arg(iName));
        return fRows[fIndex].value(iName);
    }

private:
    QList<QVariantMap> fRows;
    // Stands before the first row until Next is called. The type is signed, so -1 is a valid start
    // and compares correctly with the size.
    qsizetype fIndex = -1;
};

TEST_F(LibraryExchangeTest, CarmenRecordsMapOntoLibraryItems)
{
    AddSong(QStringLiteral("A"), QStringLiteral("Song"), [](IPlaylistItem* iItem) {
        iItem->SetDuration(200);
        iItem->SetCuePosition(ptOutro, 150);
    });
    const QString path = LocalName(QStringLiteral("Song.mp3"));
    QString table;
    QList<QVariantMap> rows;
    // The lambda refers to table and rows by reference: assigning rows again changes what the next
    // import reads, and table tells which one the importer asked for. Each reader gets its own
    // copy of the rows and starts from the beginning.
    SetImportTableReaderFactory([&](const QString&, const QString& iTable) {
        table = iTable;
        return std::make_unique<TRowsReader>(rows);
    });
    // Positions are in milliseconds, and the mix is measured back from the end: with a duration of
    // 200 seconds, OuttroMix 5000 puts the fade-out at 200 - 5 = 195. Intro 12000 gives a ramp of
    // 12. An Outtro of 0 leaves the stored outro of 150 alone.
    const QVariantMap music{{QStringLiteral("path"), path},       {QStringLiteral("Artiest"), QStringLiteral("B")},
                            {QStringLiteral("Titel"), QStringLiteral("Song")}, {QStringLiteral("Intro"), 12000},
                            {QStringLiteral("StartPos"), 0},      {QStringLiteral("Outtro"), 0},
                            {QStringLiteral("OuttroMix"), 5000},  {QStringLiteral("TrackID"), QStringLiteral("T1")},
                            {QStringLiteral("Componist"), QVariant()}, {QStringLiteral("Jaartal"), QStringLiteral("1999")},
                            {QStringLiteral("Taal"), QStringLiteral("NL")}, {QStringLiteral("Tempo"), QStringLiteral("Fast")},
                            {QStringLiteral("Genre"), QStringLiteral("Pop")}};
    // The same record for a file that the library does not have. It is skipped, with no new item
    // created for it.
    QVariantMap unknown = music;
    unknown[QStringLiteral("path")] = LocalName(QStringLiteral("none.mp3"));
    rows = {music, unknown};
    TReports reports = Import(*Make<TCarmenDigitalDBImporter>(), QStringLiteral("digital.mdb"));
    EXPECT_EQ(table, QStringLiteral("audio"));
    ASSERT_EQ(reports.Modified.size(), 1);
    EXPECT_TRUE(reports.New.isEmpty());
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptOutro), 150);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptFadeOut), 195);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptRamp1), 12);
    EXPECT_EQ(reports.Modified[0]->GetExternalID(), QStringLiteral("T1"));

    // Jingles treat a zero differently from music: here an Outtro of 0 places the outro at the end
    // of the item, 200, in place of the stored 150.
    rows = {{{QStringLiteral("path"), path},          {QStringLiteral("Titel"), QStringLiteral("A")},
             {QStringLiteral("Omschrijving"), QStringLiteral("Jingle")}, {QStringLiteral("Intro"), 0},
             {QStringLiteral("Outtro"), 0},           {QStringLiteral("Mix"), 1000},
             {QStringLiteral("IDtext"), QStringLiteral("J1")}, {QStringLiteral("Tempo"), QVariant()},
             {QStringLiteral("Categorie"), QStringLiteral("Sweeper")}}};
    reports = Import(*Make<TCarmenJinglesDBImporter>(), QStringLiteral("jingles.mdb"));
    EXPECT_EQ(table, QStringLiteral("Jingles"));
    ASSERT_EQ(reports.Modified.size(), 1);
    EXPECT_DOUBLE_EQ(reports.Modified[0]->GetCuePosition(ptOutro), 200);
    EXPECT_EQ(reports.Modified[0]->GetAttributes()->GetValue(QStringLiteral("Carmen Jingle Category")),
              QStringLiteral("Sweeper"));

    // The row lacks every column but the path. The error from the reader has to end the import and
    // reach the caller with its message intact.
    rows = {{{QStringLiteral("path"), path}}};
    EXPECT_EQ(MessageOf([&] { Import(*Make<TCarmenJinglesDBImporter>(), QStringLiteral("jingles.mdb")); }),
              QStringLiteral("Field 'Titel' not found"));
    // The factory outlives this test, but its lambda refers to local variables, so it is removed
    // before they go out of scope.
    SetImportTableReaderFactory({});
}

TEST_F(LibraryExchangeTest, AccessFileNamesEnterTheConnectionStringBraceQuoted)
{
    // Inside braces the semicolon belongs to the filename and does not end the DBQ entry.
    EXPECT_EQ(AccessConnectionString(QStringLiteral("/data/a;b.mdb")),
              QStringLiteral("Driver={MDBTools};DBQ={/data/a;b.mdb};"));
    // A closing brace would end the quoted value early and let the rest of the name be read as
    // further entries, so such a name is refused with a message.
    EXPECT_TRUE(MessageOf([] { AccessConnectionString(QStringLiteral("/x}.mdb;Driver={Other")); })
                    .contains(QStringLiteral("contains \"}\"")));
}

} // namespace
