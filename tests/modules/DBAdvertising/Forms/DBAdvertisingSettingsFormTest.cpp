/*
 * Exercises the advertising settings form: defaults for a new station, editing and applying
 * blocks, read-only access, and export and import through a file. The form works on its own copy
 * of the configuration, reached through Config, and the station value in the library double
 * changes only on Apply. The tests therefore compare three places: the widgets, the form's copy
 * and the stored JSON.
 */
#include "modules/DBAdvertising/Forms/DBAdvertisingSettingsForm.h"

#include "modules/DBAdvertising/Forms/AdvertisingFormsTestBase.h"

#include "Foundation/FileTools.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

class DBAdvertisingSettingsFormTest : public TAdvertisingFormsTestBase
{
protected:
    // Permissions and stored values must be set in fDB before this call when a test wants the new
    // form to start from them.
    std::unique_ptr<TDBAdvertisingSettingsForm> Form(const QString& iStation = QStringLiteral("S1"))
    {
        return std::make_unique<TDBAdvertisingSettingsForm>(nullptr, iStation, fDB.Get(), nullptr, &fInstance);
    }
};

} // namespace

TEST_F(DBAdvertisingSettingsFormTest, ANewStationShowsFourUnnamedInternalBlocks)
{
    const auto form = Form();
    EXPECT_EQ(form->BlockCountEdit()->value(), 4);
    ASSERT_EQ(form->BlockList()->count(), 4);
    // An entry has two lines, name and source. Without a name the first line ends after the colon
    // and a space.
    EXPECT_EQ(form->BlockList()->item(0)->text(), QStringLiteral("Block 1: \nInternal"));
    // FocusBlock counts from 0 while blocks are numbered from 1, so 3 is block 4.
    form->FocusBlock(3);
    EXPECT_EQ(form->NameEdit()->placeholderText(), QStringLiteral("Block 4"));
    EXPECT_EQ(form->AliasEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(form->SourceCombo()->currentIndex(), 0);
    // The combo index equals the source number: 0 is internal and 8 is import source 8. The
    // configure button stays off for internal blocks, which have no import source.
    EXPECT_EQ(form->SourceCombo()->itemText(8), QStringLiteral("Import Source 8"));
    EXPECT_TRUE(form->ColorEdit()->text().isEmpty());
    EXPECT_FALSE(form->ConfigureButton()->isEnabled());
}

TEST_F(DBAdvertisingSettingsFormTest, EditsOfTheFocusedBlockAreStoredByApply)
{
    const auto form = Form();
    form->SetBlockCount(6);
    ASSERT_EQ(form->Config().GetBlockCount(), 6);
    // A block added by raising the count gets its own number as its alias.
    EXPECT_EQ(form->Config().Block(6).ImportBlockNumber, 6);
    // Index 1 is block 2; the edits below must end up there and leave block 1 alone.
    form->FocusBlock(1);
    form->NameEdit()->setText(QStringLiteral("Morning"));
    form->SourceCombo()->setCurrentIndex(3);
    form->RegionCountEdit()->setValue(12);
    form->AliasEdit()->setText(QStringLiteral("not a number"));
    form->ColorEdit()->setText(QStringLiteral("#102030"));
    form->ProjectedTimeEdit()->setTime(QTime(0, 30, 0));
    EXPECT_TRUE(form->ConfigureButton()->isEnabled());
    EXPECT_EQ(form->BlockList()->item(1)->text(), QStringLiteral("Block 2: Morning\nSource 3"));
    // Shrinking from 6 to 3 must keep the pending edits of block 2, which is still within the
    // count.
    form->SetBlockCount(3);
    form->Apply();

    // Parsed afresh from the stored JSON, so the checks cover what was written and not what the
    // form still holds.
    const TDBAdvertisingConfig stored(&fInstance, fDB->StationValues.value(QStringLiteral("S1/AdvertisingConfig")));
    ASSERT_EQ(stored.GetBlockCount(), 3);
    EXPECT_EQ(stored.Block(2).Name, QStringLiteral("Morning"));
    EXPECT_EQ(stored.Block(2).Source, 3);
    EXPECT_EQ(stored.Block(2).RegionCount, 12);
    // An alias that does not parse is the block's own number.
    EXPECT_EQ(stored.Block(2).ImportBlockNumber, 2);
    EXPECT_EQ(ColorToHTML(stored.Block(2).ContainerColor), QStringLiteral("#102030"));
    // Times are fractions of a day: 30 minutes are 0.5/24.
    EXPECT_DOUBLE_EQ(stored.Block(2).ProjectedTime.Value(), 0.5 / 24);
    EXPECT_EQ(stored.Block(1).Name, QString());
}

TEST_F(DBAdvertisingSettingsFormTest, BelowAdministratorTheSettingsAreReadOnly)
{
    for (const TDBUserLevel level : {dbulManager, dbulReadOnly}) {
        // Set before the form is built, and a new form is built for each level.
        fDB->Permissions->SetUserLevel(level);
        const auto form = Form();
        form->FocusBlock(0);
        EXPECT_TRUE(form->ReadOnly());
        EXPECT_FALSE(form->OKButton()->isEnabled());
        EXPECT_FALSE(form->ApplyButton()->isEnabled());
        EXPECT_FALSE(form->ImportButton()->isEnabled());
        EXPECT_FALSE(form->NameEdit()->isEnabled());
        EXPECT_FALSE(form->SourceCombo()->isEnabled());
        EXPECT_EQ(form->BlockList()->count(), 4);
        // The disabled button is not the only barrier: a direct call to Apply raises as well, and
        // the next check shows that nothing was stored.
        EXPECT_THROW(form->Apply(), EMessage);
        EXPECT_FALSE(fDB->StationValues.contains(QStringLiteral("S1/AdvertisingConfig")));
    }
    // The counterpart: with administrator rights the same field can be edited, so the checks above
    // do not pass merely because it is always disabled.
    fDB->Permissions->SetUserLevel(dbulAdmin);
    const auto form = Form();
    form->FocusBlock(0);
    EXPECT_TRUE(form->NameEdit()->isEnabled());
}

TEST_F(DBAdvertisingSettingsFormTest, AnExportImportedOnAnotherStationGivesTheSameBlocksAndSources)
{
    // The first block carries both an AliasNumber of 7 and an ImportBlockNumber of 3. The check
    // after the import expects 7, so AliasNumber wins.
    fDB->StationValues.insert(
        QStringLiteral("S1/AdvertisingConfig"),
        QStringLiteral("{\"Blocks\":[{\"Name\":\"A\",\"Source\":2,\"RegionCount\":3,\"AliasNumber\":7,"
                       "\"ImportBlockNumber\":3},{\"Name\":\"B\",\"ContainerColor\":\"\"}]}"));
    const auto source = Form();
    // Changed in the form's copy only and never applied to S1, so the export has to be taken from
    // the form and not from the stored value.
    source->Config().ImportSources[1]->SetExtSource(QStringLiteral("/srv/ads/%Y%m%d.txt"));
    const QString file = Path(QStringLiteral("ads.json"));
    source->ExportToFile(file);

    // The file is plain JSON for other tools.
    QProcess jq;
    // Needs the jq program on the path; if it cannot start, the wait fails and the test stops.
    // With -e the exit code is 0 only if the last result is neither null nor false.
    jq.start(QStringLiteral("jq"), {QStringLiteral("-e"), QStringLiteral(".Blocks | length"), file});
    ASSERT_TRUE(jq.waitForFinished(30000));
    EXPECT_EQ(jq.exitCode(), 0);
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(), QByteArray("2"));

    const auto target = Form(QStringLiteral("S2"));
    target->ImportFromFile(file);
    EXPECT_EQ(target->BlockList()->count(), 2);
    // Comparing the saved JSON covers everything SaveJSON writes, not just the blocks picked out
    // below.
    EXPECT_EQ(target->Config().SaveJSON(), source->Config().SaveJSON());
    EXPECT_EQ(target->Config().Block(1).ImportBlockNumber, 7);
    // The empty colour string of block B is read as no colour.
    EXPECT_EQ(target->Config().Block(2).ContainerColor, clNone);
    // Nothing is stored before Apply.
    EXPECT_FALSE(fDB->StationValues.contains(QStringLiteral("S2/AdvertisingConfig")));
    target->Apply();
    // Apply writes under the target form's own station, so the blocks of S1 arrive at S2 as the
    // same text.
    EXPECT_EQ(fDB->StationValues.value(QStringLiteral("S2/AdvertisingConfig")), source->Config().SaveJSON());
}

TEST_F(DBAdvertisingSettingsFormTest, AFileThatDoesNotReadLeavesTheSettingsAsTheyWere)
{
    const auto form = Form();
    // Taken as text before the first attempt, so that any partial import would show as a
    // difference.
    const QString before = form->Config().SaveJSON();
    const QString broken = Path(QStringLiteral("broken.json"));
    // The cases fail at different points: JSON that breaks off, valid JSON whose top level is an
    // array, a file that does not exist, and a path that goes below a regular file.
    WriteFileBytes(broken, "{\"Blocks\": [");
    const QString notAnObject = Path(QStringLiteral("array.json"));
    WriteFileBytes(notAnObject, "[1, 2]");
    for (const QString& file : {broken, notAnObject, Path(QStringLiteral("missing.json")),
                                Path(QStringLiteral("array.json/below"))}) {
        EXPECT_THROW(form->ImportFromFile(file), Exception) << file.toStdString();
        // Checked after every file, because an import that fails halfway must not leave some
        // blocks replaced.
        EXPECT_EQ(form->Config().SaveJSON(), before);
    }
    // A failed write leaves no file and raises.
    EXPECT_THROW(form->ExportToFile(Path(QStringLiteral("array.json/below.json"))), Exception);
}
