/*
 * Checks the report exporters by creating each one through the factory, saving small reports to a
 * temporary folder and comparing the resulting bytes with hand-built text. The fixture registers
 * the enumerations and classes, then supplies a configuration and an empty playlist. A test adds
 * items to the playlist, describes report rows that refer to them by ID, and passes both to the
 * exporter through a save helper that layers parameters over the exporter's defaults. Time and
 * number texts depend on the default locale and the output bytes on a configuration entry, so both
 * are shared state that the fixture sets up for each test.
 */
#include "modules/DBReports/BaseDBReportExporter.h"
#include "modules/DBReports/DBReportsModule.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/Module.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Describes one playlist item. AddItem turns it into a real dummy item in fItems.
struct TItemSpec
{
    // Joins the item to report rows: a row whose Item holds the same text refers to this item.
    QString ID;
    QString Artist;
    QString Title;
    // Length in seconds, so 65 * 60 is an item of 65 minutes.
    double Duration = 0.0;
    TPlaylistItemType Type = pitMusic;
    QStringList Attributes; // name=value
};

// Describes one report row. The same type serves logs and statistics, so a test fills in just the
// fields its report type needs and leaves the rest at their defaults.
struct TRowSpec
{
    // The trailing defaults let a log row be written as {"1", "2027-01-04T10:00:00", 60}, while a
    // statistics row can start empty and have single fields assigned.
    TRowSpec(QString iItem = {}, QString iTime = {}, double iDuration = 0.0, double iItemDuration = 0.0,
             qint64 iCount = 0, QString iTitle = {}, QString iArtist = {}, QString iStudio = {})
        : Item(std::move(iItem)), Time(std::move(iTime)), Duration(iDuration), ItemDuration(iItemDuration),
          Count(iCount), Title(std::move(iTitle)), Artist(std::move(iArtist)), Studio(std::move(iStudio))
    {
    }

    QString Item;
    // ISO 8601 local date and time without a zone. Exporters reformat it, for example
    // 2027-01-04T10:15:30 becomes 04012027 and 101530 in a GEMA line.
    QString Time;
    // Seconds, possibly fractional. In a log this is the time on air; in statistics it is the
    // total over the plays counted in Count.
    double Duration;
    // Length of the item itself in seconds, as opposed to the time it was on air. UPFR prints
    // both, as A-Len from Duration and N-Len from this field.
    double ItemDuration;
    qint64 Count;
    QString Title;
    QString Artist;
    QString Studio;
};

// Gives each test its own factory, configuration and playlist. The default locale and the message
// dispatchers are process-wide, so TearDown has to undo what SetUp did to them.
class DBReportExportersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        // Remembers the current default before it is replaced, so that TearDown can put it back
        // for other tests in the same process.
        fLocale = QLocale();
        // The date and time patterns follow the user's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        // The constructors must be collected before this point because the factory takes over the
        // list. The fixture keeps ownership of the factory, and the instance data gets a plain
        // pointer to it.
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        // Registers the exporters under test with this factory; Exporter later finds them there by
        // interface and class ID.
        for (const TClass exporter : DBReportExporterClasses())
            ProvideClass(fFactory.get(), exporter, 0);
        QDir().mkpath(fFolder.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        // Starts empty. The item lookup in a report can succeed only for IDs that the test has
        // added with AddItem.
        fItems = fFactory->CreatePlaylist();
    }

    void TearDown() override
    {
        // Releases the playlist while the factory that created it still exists.
        fItems = nullptr;
        fInstance.SetConfig(nullptr);
        // Detaches the instance data before the factory is destroyed, so it never holds a pointer
        // to a deleted object.
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
        QLocale::setDefault(fLocale);
    }

    // Creates a fresh exporter on each call, so nothing an exporter keeps in itself carries over
    // from one Save to the next.
    TRef<IDBReportExporter> Exporter(const QString& iClassID)
    {
        for (const TRef<IFactoryClass>& cls : fFactory->GetClasses(IDBReportExporter::InterfaceID()))
            if (cls->GetClassID() == iClassID)
                return QueryForced<IDBReportExporter>(cls->CreateInstance(&fInstance));
        // ADD_FAILURE records the failure without returning, which FAIL could not do here because
        // it works only in functions that return void.
        ADD_FAILURE() << "No exporter " << iClassID.toStdString();
        return {};
    }

    void AddItem(const TItemSpec& iSpec)
    {
        const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
        item->SetDatabaseID(iSpec.ID);
        item->SetArtist(iSpec.Artist);
        item->SetTitle(iSpec.Title);
        item->SetDuration(iSpec.Duration);
        item->SetItemType(iSpec.Type);
        // Splits at the first equals sign only, so a value may contain further ones: "A=b=c" gives
        // the name A and the value b=c.
        for (const QString& attribute : iSpec.Attributes)
            item->GetAttributes()->SetValue(attribute.section(u'=', 0, 0), attribute.section(u'=', 1));
        fItems->Add(item.Get());
    }

    // Builds the persistent array that SaveReport reads. The property names are part of the
    // contract with the exporters, and each row carries all eight, including those a test left at
    // their defaults.
    static TRef<IPersistentArray> Rows(const QList<TRowSpec>& iRows)
    {
        const TRef<IPersistentArray> rows = CreatePersistentArray();
        for (const TRowSpec& spec : iRows) {
            const TRef<IPersistentObject> row = rows->AddObject();
            row->SetString(QStringLiteral("Item"), spec.Item);
            row->SetString(QStringLiteral("Time"), spec.Time);
            row->SetNumber(QStringLiteral("Duration"), spec.Duration);
            row->SetNumber(QStringLiteral("ItemDuration"), spec.ItemDuration);
            // Numbers are stored as double, which holds whole counts exactly up to 2^53.
            row->SetNumber(QStringLiteral("Count"), double(spec.Count));
            row->SetString(QStringLiteral("Title"), spec.Title);
            row->SetString(QStringLiteral("Artist"), spec.Artist);
            row->SetString(QStringLiteral("Studio"), spec.Studio);
        }
        return rows;
    }

    // The exporter's defaults with the given values on top.
    static TRef<IStrings> Parameters(IDBReportExporter& iExporter, const QStringList& iValues = {})
    {
        // The exporter hands out a copy, so changing this list does not alter the exporter's own
        // defaults.
        const TRef<IStrings> parameters = iExporter.GetExportParameters();
        for (const QString& value : iValues) {
            const QString name = value.section(u'=', 0, 0);
            // A known name is replaced where it stands, which keeps the order of the defaults, and
            // an unknown one is appended. When iValues names a parameter twice, the later value
            // wins.
            const int index = parameters->IndexOfName(name);
            if (index >= 0)
                parameters->SetItem(index, value);
            else
                parameters->Add(value);
        }
        return parameters;
    }

    // Runs one complete export and returns the file's bytes. iPeriod is the length of the reported
    // period in days, and the items come from fItems, so AddItem must be called first for
    // exporters that look items up.
    QByteArray Save(const QString& iClassID, TDBReportType iType, const QList<TRowSpec>& iRows,
                    const QStringList& iParameters = {}, double iPeriod = 0.0)
    {
        const TRef<IDBReportExporter> exporter = Exporter(iClassID);
        const QString path = fFolder.filePath(iClassID + QStringLiteral(".out"));
        // Repeated calls for one class share a path. Removing the old file keeps an earlier result
        // from being mistaken for the new one.
        QFile::remove(path);
        exporter->SaveReport(nullptr, path, iType, TDateTime(iPeriod), Parameters(*exporter, iParameters).Get(),
                             Rows(iRows).Get(), fItems.Get(), nullptr);
        return ReadFileBytes(path);
    }

    // Lines of Windows-1252 text, each ended by CR LF.
    static QByteArray Lines(const QStringList& iLines)
    {
        QByteArray result;
        for (const QString& line : iLines)
            result += StringToAnsiBytes(line) + "\r\n";
        return result;
    }

    // Only pads. Text longer than the width stays whole, so a test that expects a cut field must
    // write the shortened text itself.
    static QString Pad(const QString& iText, int iWidth) { return iText.leftJustified(iWidth, u' ', false); }

    QTemporaryDir fFolder;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<IConfiguration> fConfig;
    TRef<IPlaylist> fItems;
    QLocale fLocale;
};

} // namespace

// Compares what the class object declares with what a created exporter reports, since the report
// types are available from both. The parameter count and the two end entries pin the size and
// order of the default list.
TEST_F(DBReportExportersTest, ClassesDeclareTheirReportTypesAndParameters)
{
    struct TCase
    {
        QString ClassID;
        QString Description;
        QString Extension;
        TDBReportTypes Types;
        int ParameterCount;
        QString FirstParameter;
        QString LastParameter;
    };
    const TDBReportTypes all{rtLog, rtItemStats, rtArtistStats, rtItemTypeStats};
    const TCase cases[] = {
        {"CSV", "CSV file", "csv", all, 0, {}, {}},
        {"GEMAGVLv4", "GEMAGVLv4", "txt", {rtLog}, 7, "Reporter=TEST", "JingleTypes="},
        {"SUISA", "SUISA", "csv", {rtLog}, 18, "Sender=", "Attribute_Label Code EAN/GTIN=Label Code EAN/GTIN"},
        {"Gramo", "Gramo", "txt", {rtLog}, 5, "CatalogAttribute=Catalog", "YearAttribute=Year"},
        {"Gramex", "Gramex", "txt", {rtLog}, 17, "StationID=", "ISRCAttribute=ISRC"},
        {"UPFR", "UPFR", "csv", {rtLog}, 0, {}, {}},
        {"ZAMP", "ZAMP", "csv", {rtItemStats}, 7, "ComposerAttribute=Composer", "Additional3Attribute="},
        {"ZAiKS", "ZAiKS/ZPAV", "csv", {rtItemStats}, 7, "ComposerAttribute=Composer", "ISRCAttribute=ISRC"},
        {"CREDIDAM", "CREDIDAM/UCMR-ADA", "csv", {rtItemStats}, 7, "ComposerAttribute=Composer", "YearAttribute=Year"},
    };
    QStringList found;
    for (const TRef<IFactoryClass>& cls : fFactory->GetClasses(IDBReportExporter::InterfaceID()))
        found.append(cls->GetClassID());
    // Guards against an exporter that is registered but absent from the table above; the loop
    // below would not notice one.
    EXPECT_EQ(found.size(), 9) << found.join(u',').toStdString();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClassID.toStdString());
        TRef<IDBReportExporterClass> exporterClass;
        for (const TRef<IFactoryClass>& cls : fFactory->GetClasses(IDBReportExporter::InterfaceID()))
            if (cls->GetClassID() == c.ClassID)
                exporterClass = Query<IDBReportExporterClass>(cls.Get());
        // Stops the test here when the class is missing, because the lines below dereference it.
        ASSERT_TRUE(exporterClass);
        EXPECT_EQ(exporterClass->GetReportTypes(), c.Types);
        EXPECT_EQ(exporterClass->GetDefaultExtension(), c.Extension);
        // The filter is a display text and a pattern joined by an equals sign, such as "SUISA
        // (*.csv)=*.csv".
        EXPECT_EQ(exporterClass->GetFileFilter()->GetItem(0),
                  QStringLiteral("%1 (*.%2)=*.%2").arg(c.Description, c.Extension));
        const TRef<IDBReportExporter> exporter = Exporter(c.ClassID);
        EXPECT_EQ(exporter->GetReportTypes(), c.Types);
        const TRef<IStrings> parameters = exporter->GetExportParameters();
        // Has to be fatal: the item checks below index the list using this count.
        ASSERT_EQ(parameters->GetCount(), c.ParameterCount);
        if (c.ParameterCount > 0) {
            EXPECT_EQ(parameters->GetItem(0), c.FirstParameter);
            EXPECT_EQ(parameters->GetItem(c.ParameterCount - 1), c.LastParameter);
        }
        // A copy: the caller's changes stay with the caller.
        parameters->Add(QStringLiteral("Extra=1"));
        EXPECT_EQ(exporter->GetExportParameters()->GetCount(), c.ParameterCount);
    }
}

// Both refusals must come before the output file is created, so a failed export leaves nothing
// behind that could be taken for a report.
TEST_F(DBReportExportersTest, ATypeTheExporterDoesNotDeclareOrAMissingItemWritesNoFile)
{
    const QString path = fFolder.filePath(QStringLiteral("refused.txt"));
    const TRef<IDBReportExporter> gema = Exporter(QStringLiteral("GEMAGVLv4"));
    const TRef<IPersistentArray> rows = Rows({{"1", "2027-01-04T10:00:00", 60}});
    // GEMAGVLv4 declares only rtLog, so asking for item statistics fails on the report type.
    EXPECT_THROW(gema->SaveReport(nullptr, path, rtItemStats, TDateTime(0), gema->GetExportParameters().Get(),
                                  rows.Get(), fItems.Get(), nullptr),
                 EAssertionFailed);
    EXPECT_FALSE(QFile::exists(path));
    // Item 1 was not supplied.
    EXPECT_THROW(gema->SaveReport(nullptr, path, rtLog, TDateTime(0), gema->GetExportParameters().Get(), rows.Get(),
                                  fItems.Get(), nullptr),
                 EAssertionFailed);
    EXPECT_FALSE(QFile::exists(path));
}

// Uses an independent CSV parser to prove that the quoting is reversible for commas, quotes and
// line breaks inside a field. It needs python3 on the search path.
TEST_F(DBReportExportersTest, CSVReadsBackThroughPythonsCSVModule)
{
    const QList<TRowSpec> rows = {
        {"17", "2027-01-04T10:15:30", 185.25, 0, 0, "Hello, World", "Ann \"The Voice\"", "Studio A"},
        {"18", "2027-01-04T10:18:35", 61, 0, 0, "Two\r\nlines", "Café Über", "B"},
        {"19", "2027-01-04T10:19:36", 5, 0, 0, "Plain", "", ""},
    };
    const QString path = fFolder.filePath(QStringLiteral("log.csv"));
    const TRef<IDBReportExporter> csv = Exporter(QStringLiteral("CSV"));
    // CSV takes its texts from the rows, so it accepts null for both the parameters and the items.
    csv->SaveReport(nullptr, path, rtLog, TDateTime(1), nullptr, Rows(rows).Get(), nullptr, nullptr);
    const QByteArray bytes = ReadFileBytes(path);
    // Quoted only where needed: a title without comma, quote or blank is bare.
    EXPECT_TRUE(bytes.contains(",Plain,")) << bytes.constData();
    EXPECT_TRUE(bytes.contains(",\"Hello, World\",")) << bytes.constData();
    // The literal is split because a hex escape takes in all hex digits that follow; written
    // together, the b and e of "ber" would become part of the escape.
    EXPECT_TRUE(bytes.contains("Caf\xE9 \xDC" "ber")) << "Windows-1252";

    QProcess python;
    // Opening with newline='' stops Python from translating line ends, so the CR LF inside the
    // second title reaches the CSV reader unchanged. The rows come back as JSON on standard
    // output.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,json,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline='')))\n"
                                 "print(json.dumps(rows))"),
                  path});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const TRef<IPersistentStorage> parsed = JSONToPersistentStorage(QString::fromUtf8(python.readAllStandardOutput()));
    const TRef<IPersistentArray> lines = parsed->AsArray();
    // Three records, although the file has four line ends between and within them plus the last:
    // the break inside the quoted title must not start a new record.
    ASSERT_EQ(lines->GetCount(), 3);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const TRef<IPersistentArray> fields = lines->GetItem(index)->AsArray();
        ASSERT_EQ(fields->GetCount(), 9);
        EXPECT_EQ(fields->GetItem(1)->AsString()->GetValue(), rows[index].Item);
        EXPECT_EQ(fields->GetItem(2)->AsString()->GetValue(), rows[index].Title);
        EXPECT_EQ(fields->GetItem(3)->AsString()->GetValue(), rows[index].Artist);
        EXPECT_EQ(fields->GetItem(6)->AsString()->GetValue(), rows[index].Studio);
    }
    const TRef<IPersistentArray> first = lines->GetItem(0)->AsArray();
    // Day before month, from the United Kingdom locale set in SetUp.
    EXPECT_EQ(first->GetItem(0)->AsString()->GetValue(), QStringLiteral("04/01/2027 10:15:30"));
    EXPECT_EQ(first->GetItem(4)->AsString()->GetValue(), QStringLiteral("(not set)"));
    // 185.25 seconds is 3 minutes 5.25 seconds, and CSV keeps the milliseconds.
    EXPECT_EQ(first->GetItem(5)->AsString()->GetValue(), QStringLiteral("00:03:05.250"));
}

// The last column is the total duration as a percentage of the period, with two decimals in the
// format of the default locale.
TEST_F(DBReportExportersTest, CSVStatisticsShowTheShareOfThePeriod)
{
    TRowSpec artist;
    artist.Artist = QStringLiteral("Ann");
    artist.Count = 12;
    artist.Duration = 3.5 * 86400;
    // 3.5 days are 84 hours, and 3.5 of 7 days gives 50.00. The hours run past 24 instead of
    // wrapping into days.
    EXPECT_EQ(Save(QStringLiteral("CSV"), rtArtistStats, {artist}, {}, 7.0),
              Lines({QStringLiteral("Ann,12,0,84:00:00.000,50.00")}));
    // With a period of zero there is nothing to divide by, so the share is left empty while its
    // separator stays.
    EXPECT_EQ(Save(QStringLiteral("CSV"), rtArtistStats, {artist}, {}, 0.0),
              Lines({QStringLiteral("Ann,12,0,84:00:00.000,")}));
    // German uses a decimal comma, which is also the field separator, so the share must be quoted.
    // The negative period in the next call gives the same 50 percent, so its sign does not matter.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Save(QStringLiteral("CSV"), rtArtistStats, {artist}, {}, -7.0),
              Lines({QStringLiteral("Ann,12,0,84:00:00.000,\"50,00\"")}));
    // No rows give no bytes at all: CSV writes no header line.
    EXPECT_EQ(Save(QStringLiteral("CSV"), rtLog, {}), QByteArray());
}

// Checks a fixed-width layout in which each field's position depends on the widths before it.
// Texts are upper-cased, except the reporter, and cut or padded to their field.
TEST_F(DBReportExportersTest, GEMALinesFollowTheGVLv4Layout)
{
    // The values are chosen to overrun: the label code lc12345 is cut to the five characters
    // LC123, and the 13-character ISRC loses its final x.
    AddItem({"4711", "Zoë Band", "café", 65 * 60, pitMusic,
             {"Komponist=Jörg", "Labelcode=lc12345", "Label=Good Label", "ISRC=deabc2700001x"}});
    AddItem({"42", "Station", "Jingle one", 5, pitJingle, {}});
    AddItem({"43", "Station", "Sweep", 4, pitSweeper, {}});
    // The times cover a fractional duration, a play that crosses midnight and one longer than an
    // hour.
    const QList<TRowSpec> rows = {{"4711", "2027-01-04T10:15:30", 185.9},
                                  {"42", "2027-01-04T23:59:30", 60},
                                  {"43", "2027-01-04T12:00:00", 7200}};
    const QString blanks = QString(16 + 16 + 25 + 16 + 6, u' ');
    // 185.9 seconds on air is written as 0000003 minutes and 05 seconds, so the fraction is
    // dropped. The item's own 3900 seconds become 065 and 00, and the end time is 10:15:30 plus
    // 3:05, giving 101835.
    const QString song = Pad("ABC-é", 7) + Pad("RADIO1", 7) + "   " + "04012027" + Pad("4711", 12) + Pad("", 6)
                         + "000001" + "0000003" + "05" + "4" + Pad("CAFÉ", 40) + Pad("JÖRG", 23) + blanks + "065"
                         + "00" + " " + "     " + "LC123" + Pad("GOOD LABEL", 20) + QString(19, u' ')
                         + "DEABC2700001" + Pad("ZOË BAND", 23) + "101530" + "101835";
    // Checks the hand-built line itself, so a slip in the expected widths shows up apart from a
    // fault in the exporter.
    EXPECT_EQ(song.size(), 303);
    // 23:59:30 plus 60 seconds ends at 000030 on the next day, while the date field keeps the day
    // of the start. The J marks an item whose type is listed in JingleTypes.
    const QString jingle = Pad("ABC-é", 7) + Pad("RADIO1", 7) + "   " + "04012027" + Pad("42", 12) + Pad("J", 6)
                           + "000001" + "0000001" + "00" + "4" + Pad("JINGLE ONE", 40) + Pad("", 23) + blanks
                           + "000" + "05" + "      " + Pad("", 5) + Pad("", 20) + QString(19, u' ') + Pad("", 12)
                           + Pad("STATION", 23) + "235930" + "000030";
    // Minutes are not split into hours: 7200 seconds are 0000120 minutes and 00 seconds.
    const QString sweeper = Pad("ABC-é", 7) + Pad("RADIO1", 7) + "   " + "04012027" + Pad("43", 12) + Pad("J", 6)
                            + "000001" + "0000120" + "00" + "4" + Pad("SWEEP", 40) + Pad("", 23) + blanks + "000"
                            + "04" + "      " + Pad("", 5) + Pad("", 20) + QString(19, u' ') + Pad("", 12)
                            + Pad("STATION", 23) + "120000" + "140000";
    const QStringList parameters = {"Reporter=abc-é", "Station=Radio1", "JingleTypes=Jingle,Sweeper"};
    EXPECT_EQ(Save(QStringLiteral("GEMAGVLv4"), rtLog, rows, parameters), Lines({song, jingle, sweeper}));
    // No jingle types: no mark.
    const QByteArray unmarked =
        Save(QStringLiteral("GEMAGVLv4"), rtLog, {rows[1]}, {"Reporter=abc-é", "Station=Radio1"});
    // The mark starts at offset 37, after fields of 7, 7, 3, 8 and 12 characters, and is 6 wide.
    EXPECT_EQ(unmarked.mid(37, 6), QByteArray("      "));
}

// Overlong values lose their tail, so the columns after them stay in place.
TEST_F(DBReportExportersTest, GramoCutsEveryFieldToItsWidth)
{
    AddItem({"12345678901", "Artist", QString(120, u't'), 300, pitMusic,
             {"ISRC=NOISRC000000001234", "Label=L", "Country=NOR", "Year=19999"}});
    // The 11-digit ID is cut to 10, the title of 120 characters to 50, the ISRC to 15 and the year
    // 19999 to 1999. The first literal is wrapped in QString because two plain literals cannot be
    // added.
    const QString line = QString("2027.01.04") + "10:15:30" + "10:00" + "1234567890" + QString(68, u' ')
                         + QString(50, u't') + Pad("Artist", 50) + "NOISRC000000001" + Pad("L", 70) + "NOR" + "1999";
    EXPECT_EQ(line.size(), 293);
    // 70 minutes appear as 10:00, since this field holds minutes and seconds only and the full
    // hour is dropped.
    EXPECT_EQ(Save(QStringLiteral("Gramo"), rtLog, {{"12345678901", "2027-01-04T10:15:30", 70 * 60}}), Lines({line}));
}

// Unlike Gramo, an overlong title is written whole. The fields behind it move to the right and the
// line grows, so fixed offsets do not hold for such a line.
TEST_F(DBReportExportersTest, GramexWidensALongValueAndShiftsTheRest)
{
    AddItem({"7", "Band", QString(60, u'x'), 200, pitJingle,
             {"Copyright Owner 2=Owner", "Track=3", "Year=2020", "ISRC=ISRC1"}});
    // Times are cut to the minute: the play ends at 10:18:35, written 1018. The 185.7 seconds
    // become 0305, three minutes and five whole seconds.
    const QString line = QString("270104") + Pad("1015", 6) + Pad("1018", 6) + Pad("ST1", 4) + QString(60, u'x')
                         + "00" + "0305" + "0001" + Pad("", 30) + Pad("Owner", 30) + QString(90, u' ') + " "
                         + Pad("Band", 25) + Pad("", 20) + Pad("", 15) + " " + Pad("3", 2) + Pad("", 3) + " "
                         + Pad("T", 63) + Pad("Show", 4) + Pad("2020", 12) + Pad("ISRC1", 79) + "M";
    EXPECT_EQ(line.size(), 469);
    EXPECT_EQ(Save(QStringLiteral("Gramex"), rtLog, {{"7", "2027-01-04T10:15:30", 185.7}},
                   {"StationID=ST1", "ShowName=Show", "MiscInfo=M"}),
              Lines({line}));
}

// A parameter Attribute_X=Y adds a column with the heading X, filled from the item's attribute Y.
// An empty Y leaves the column out.
TEST_F(DBReportExportersTest, SUISAQuotesEveryFieldAndTakesTheChosenAttributeColumns)
{
    AddItem({"9", "Ann", "Song", 200, pitMusic, {"Code=CH-1", "Komponist=K"}});
    // 25 hours come out as 01:00:00, because the duration is written as a time of day and wraps at
    // 24 hours.
    const TRowSpec row{"9", "2027-01-04T10:15:30", 25 * 3600.0};
    QStringList none = {"Sender=Radio X"};
    const TRef<IStrings> defaults = Exporter(QStringLiteral("SUISA"))->GetExportParameters();
    // Switches off each default attribute column by giving its parameter no value, which leaves
    // the six fixed columns.
    for (int index = 0; index < defaults->GetCount(); ++index)
        if (defaults->GetName(index).startsWith(QStringLiteral("Attribute_")))
            none.append(defaults->GetName(index) + u'=');
    const QString header =
        QStringLiteral("\"Sendedatum\";\"Sendezeitpunkt\";\"Sendedauer\";\"Titel\";\"Interpret\";\"Sender\"");
    EXPECT_EQ(Save(QStringLiteral("SUISA"), rtLog, {row}, none),
              Lines({header, "\"20270104\";\"10:15:30\";\"01:00:00\";\"Song\";\"Ann\";\"Radio X\""}));
    QStringList isrc = none;
    // This later entry overrides the empty one already in the list. The heading stays ISRC while
    // the value is read from the attribute Code, hence CH-1. ISRC is added before Komponist here,
    // yet its column comes second, so the columns do not follow the order of this list.
    isrc.append(QStringLiteral("Attribute_ISRC=Code"));
    isrc.append(QStringLiteral("Attribute_Komponist=Komponist"));
    EXPECT_EQ(Save(QStringLiteral("SUISA"), rtLog, {row}, isrc),
              Lines({header + ";\"Komponist\";\"ISRC\"",
                     "\"20270104\";\"10:15:30\";\"01:00:00\";\"Song\";\"Ann\";\"Radio X\";\"K\";\"CH-1\""}));
    // An empty field is two quotes.
    EXPECT_EQ(Save(QStringLiteral("SUISA"), rtLog, {row}, none + QStringList{"Sender="}).split('\n').value(1),
              QByteArray("\"20270104\";\"10:15:30\";\"01:00:00\";\"Song\";\"Ann\";\"\"\r"));
}

// No item is added, so the export succeeds only if everything comes from the row, including title,
// artist and both lengths.
TEST_F(DBReportExportersTest, UPFRReadsOnlyTheRows)
{
    const QList<TRowSpec> rows = {{"42", "2027-01-04T10:15:30", 185, 190, 0, "A;B", "Ann", "Main"},
                                  {"x7", "2027-01-04T10:18:35", 3725, 3730, 0, "Plain", "Bob", ""}};
    // The cart is the item ID as a six-digit number: 42 becomes 000042, and x7, which is not a
    // number, becomes 000000. Lengths show minutes and seconds within the hour, so 3725 seconds,
    // or 1:02:05, is written 02:05.
    EXPECT_EQ(Save(QStringLiteral("UPFR"), rtLog, rows),
              Lines({"Time; Cart; Cut; Title; Artist; A-Len; N-Len; Host",
                     "\"2027-01-04 10:15:30\";000042;001;\"A;B\";Ann;03:05;03:10;Main",
                     "\"2027-01-04 10:18:35\";000000;001;Plain;Bob;02:05;02:10;"}));
}

// Feeds one item and one row to three exporters, so their differences in columns, separators and
// duration formats can be compared directly.
TEST_F(DBReportExportersTest, ItemStatisticsForZAMPZAiKSAndCREDIDAM)
{
    AddItem({"5", "The Band", "Song, Two", 245, pitMusic,
             {"Composer=C", "Lyricist=L", "Album=Al", "Label=Lab", "Publisher=P", "ISRC=I", "Country=RO", "Year=1999",
              "NumArtists=3", "Release Date=2000-01-01"}});
    // The fractions show that durations are cut, not rounded: 245.4 gives 04:05 and 3725.6 ends in
    // 05 seconds.
    const TRowSpec row{"5", "", 3725.6, 245.4, 15};
    EXPECT_EQ(Save(QStringLiteral("ZAMP"), rtItemStats, {row}),
              Lines({"\"Song, Two\",C,L,,\"The Band\",,00:04:05,15,I,,,"}));
    EXPECT_EQ(Save(QStringLiteral("ZAiKS"), rtItemStats, {row}),
              Lines({"\"The Band\";\"Song, Two\";C;L;00:04:05;Al;2000-01-01;Lab;P;I;15"}));
    // The total of 3725 seconds is written 62:05, so here the minutes run past 60, unlike in UPFR.
    // The catalog column reads digital although the item has no Catalog attribute.
    EXPECT_EQ(Save(QStringLiteral("CREDIDAM"), rtItemStats, {row}),
              Lines({"Artist; Title; Composer; NumArtists; Album; Label; Catalog; Publisher; Country; Year; N-LEN; "
                     "Count; Total",
                     "\"The Band\";\"Song, Two\";C;3;Al;Lab;digital;P;RO;1999;04:05;15;62:05"}));
}

// The same text is saved under several code pages. A character the chosen page lacks becomes a
// question mark and does not fail the export.
TEST_F(DBReportExportersTest, TheCodePageIsASetting)
{
    struct TCase
    {
        QString CodePage;
        QByteArray Expected;
    };
    // Windows-1252 has é and the euro sign but no Щ, ISO-8859-2 has only é, and CP1251 lacks é but
    // has the euro sign at 88 and Щ at D9.
    const TCase cases[] = {
        {QString(), QByteArray("Caf\xE9\x80?\r\n")},
        {QStringLiteral("Windows-1252"), QByteArray("Caf\xE9\x80?\r\n")},
        {QStringLiteral("ISO-8859-2"), QByteArray("Caf\xE9??\r\n")},
        {QStringLiteral("CP1251"), QByteArray("Caf?\x88\xD9\r\n")},
    };
    TRowSpec row;
    row.Artist = QStringLiteral("Café€Щ");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.CodePage.toStdString());
        // Must be written before Save, which creates a new exporter and so picks up the changed
        // setting.
        fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("ReportCodePage"),
                             c.CodePage);
        const QByteArray bytes = Save(QStringLiteral("CSV"), rtArtistStats, {row});
        // The artist is the first column, so the bytes before the first comma are exactly the
        // converted text.
        EXPECT_EQ(bytes.left(bytes.indexOf(',')) + "\r\n", c.Expected);
    }
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("ReportCodePage"),
                         QStringLiteral("No-Such-Page"));
    // An unknown code page name is an error; there is no silent fallback to another page.
    EXPECT_THROW(Save(QStringLiteral("CSV"), rtArtistStats, {row}), EConvertError);
}
