// The CSV round trip on SQLite, PostgreSQL and MariaDB: a library of items
// with cue points, levels, attributes and awkward text is exported, a few
// cells are changed by Python's csv module (as a spreadsheet would), and
// the import reports exactly those items, with exactly those edits.

#include "DB/Exchange/CSVLibraryExchange.h"
#include "DB/Exchange/LibraryExchangeFixture.h"
#include "DB/Support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

constexpr int cRoundTripItems = 1000;

// iFile opened and saved again by the spreadsheet program, every column read
// as text (as a user who keeps the values as they are does); the saved
// file's name, or iFile where the program is not installed.
QString PassThroughSpreadsheet(const QString& iFile, const QString& iFolder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return iFile;
    QFile file(iFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const int columns = int(file.readLine().count(',')) + 1;
    QStringList formats;
    for (int column = 1; column <= columns; ++column)
        formats << QStringLiteral("%1/2").arg(column);
    const QString out = QDir(iFolder).filePath(QStringLiteral("spreadsheet"));
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"),
                  QStringLiteral("-env:UserInstallation=file://") + QDir(iFolder).filePath(QStringLiteral("office-profile")),
                  QStringLiteral("--infilter=CSV:44,34,76,1,%1,0,false,false").arg(formats.join(u'/')),
                  QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,false"),
                  QStringLiteral("--outdir"), out, iFile});
    if (!office.waitForFinished(120000) || office.exitCode() != 0)
        return {};
    return QDir(out).filePath(QFileInfo(iFile).fileName());
}

class LibraryExchangeEnginesTest : public ::testing::TestWithParam<TTestEngine>, public TLibraryExchangeFixture
{
protected:
    LibraryExchangeEnginesTest()
        : TLibraryExchangeFixture(GetParam().Engine)
    {
    }
};

TEST_P(LibraryExchangeEnginesTest, CSVRoundTripChangesExactlyTheEditedCells)
{
    QStringList ids;
    const int count = cRoundTripItems;
    const int first = 10, second = count / 2, third = count - count / 10;
    {
        for (int index = 0; index < count; ++index)
            ids << AddSong(QStringLiteral("Artist, \"%1\"").arg(index % 7), QStringLiteral("Song %1").arg(index),
                           [index](IPlaylistItem* iItem) {
                               iItem->SetDuration(180 + index / 1000.0);
                               // The spreadsheet keeps LF line breaks in a cell (it
                               // saves CR LF as LF; the importer's own tests read CR LF).
                               iItem->SetComment(index % 3 == 0 ? QStringLiteral("line one\nline \"two\"\nthree")
                                                                : QStringLiteral("plain, with comma"));
                               for (int type = 0; type < cCuePositionCount; ++type)
                                   iItem->SetCuePosition(TCuePositionType(type), 1 + type + index / 100.0);
                               iItem->SetAmplification(-1.5);
                               iItem->AsFile()->SetLevel(ltPeak, -0.25);
                               iItem->AsFile()->SetLevel(ltLoudness, index % 2 ? -1000 : -14.125);
                               iItem->GetAttributes()->SetValue(QStringLiteral("Mood"), QStringLiteral("Up\tbeat"));
                               if (index % 5 == 0)
                                   iItem->GetAttributes()->SetValue(QStringLiteral("Album"), QStringLiteral("Best of"));
                           });
    }
    const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
    settings->SetValue(QStringLiteral("Filename"), Path(QStringLiteral("library.csv")));
    MakeInstanceObject<TCSVDBExporter>(&Instance())
        ->ExportItemsByID(fAccess.Get(), MakeRef<TStringsAdapter>(ids).Get(), nullptr, settings.Get());

    // Through the spreadsheet program, then three rows get new cells (row
    // n + 1 of the file holds item n).
    const QString opened = PassThroughSpreadsheet(Path(QStringLiteral("library.csv")), Path(QString()));
    ASSERT_FALSE(opened.isEmpty()) << "the spreadsheet program failed";
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    rows = list(csv.reader(f))\n"
        "h = rows[0]\n"
        "a, b, c = (int(n) + 1 for n in sys.argv[3:6])\n"
        "rows[a][h.index('Title')] = 'Edited, \"title\"'\n"
        "rows[b][h.index('CueIn')] = '2.5'\n"
        "rows[c][h.index('LevelLoudness')] = ''\n"
        "rows[c][h.index('Mood')] = 'Calm'\n"
        "with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
        "    csv.writer(f).writerows(rows)\n");
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                                {QStringLiteral("-c"), script, opened,
                                 Path(QStringLiteral("edited.csv")), QString::number(first),
                                 QString::number(second), QString::number(third)}),
              0);

    const TReports reports = Import(*MakeInstanceObject<TCSVDBImporter>(&Instance()), QStringLiteral("edited.csv"));
    EXPECT_TRUE(reports.New.isEmpty());
    QMap<QString, TRef<IPlaylistItem>> changed;
    for (const TRef<IPlaylistItem>& item : reports.Modified)
        changed.insert(item->GetDatabaseID(), item);
    ASSERT_EQ(changed.keys(), (QStringList{ids[first], ids[second], ids[third]}));
    EXPECT_EQ(changed[ids[first]]->GetTitle(), QStringLiteral("Edited, \"title\""));
    EXPECT_EQ(changed[ids[first]]->GetComment(), QStringLiteral("plain, with comma"));
    EXPECT_DOUBLE_EQ(changed[ids[second]]->GetCuePosition(ptCueIn), 2.5);
    EXPECT_DOUBLE_EQ(changed[ids[second]]->GetCuePosition(ptFadeIn), 2 + second / 100.0);
    EXPECT_EQ(changed[ids[third]]->AsFile()->GetLevel(ltLoudness), -1000);
    EXPECT_EQ(changed[ids[third]]->GetAttributes()->GetValue(QStringLiteral("Mood")), QStringLiteral("Calm"));
    EXPECT_EQ(changed[ids[third]]->GetComment(), QStringLiteral("line one\nline \"two\"\nthree"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LibraryExchangeEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
