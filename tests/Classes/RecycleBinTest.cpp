/*
 * Exercises the recycle bin's size limit through a fixture that owns one fake instance. NewItems
 * builds a numbered list, the test puts it into a bin, and TitlesOf reads the titles back in
 * order, so a wrong position or a wrongly dropped item shows up by name. The bins share fInstance,
 * so a configuration set on it reaches the bins created afterwards.
 */
#include "Classes/RecycleBin.h"

#include "Classes/IniFileConfiguration.h"
#include "Classes/ListTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

class RecycleBinTest : public ListTestBase
{
protected:
    TRef<TRecycleBinPlaylist> NewBin() { return MakeInstanceObject<TRecycleBinPlaylist>(&fInstance, false); }

    // Items titled iPrefix0, iPrefix1, ... in a list of their own.
    TRef<TTestList> NewItems(const QString& iPrefix, int iCount)
    {
        const TRef<TTestList> items = MakeInstanceObject<TTestList>(&fInstance);
        for (int index = 0; index < iCount; ++index)
            items->Add(NewTestItem(&fInstance, iPrefix + QString::number(index)).Get());
        return items;
    }

    static QStringList TitlesOf(const TSerializableList& iList)
    {
        QStringList result;
        // The static_cast holds only for lists filled with TTestItem objects, as NewItems does.
        for (const TRef<IInterface>& item : iList.ToArray())
            result.append(static_cast<TTestItem*>(QueryForced<ITestItem>(item)->GetImplementor())->Title());
        return result;
    }
};

TEST_F(RecycleBinTest, NewItemsGoOnTopAndTheOldestFallOff)
{
    const TRef<TRecycleBinPlaylist> bin = NewBin();
    EXPECT_EQ(bin->GetMaxSize(), 100);
    bin->Append(NewItems(QStringLiteral("old"), 95).Get(), false);
    ASSERT_EQ(bin->GetCount(), 95);
    const qint32 stateBefore = bin->GetUpdateState();

    // 95 old items and 10 new ones make 105, five over the maximum of 100, so old90 to old94 drop
    // off the end.
    bin->InsertList(0, NewItems(QStringLiteral("new"), 10).Get(), false);
    const QStringList titles = TitlesOf(*bin);
    ASSERT_EQ(titles.size(), 100);
    EXPECT_EQ(titles.first(), QStringLiteral("new0"));
    EXPECT_EQ(titles[9], QStringLiteral("new9"));
    EXPECT_EQ(titles[10], QStringLiteral("old0"));
    EXPECT_EQ(titles.last(), QStringLiteral("old89"));
    // The insertion and the trimming were one change.
    EXPECT_EQ(bin->GetUpdateState(), stateBefore + 1);
}

TEST_F(RecycleBinTest, NoMaximumKeepsEverything)
{
    // Zero and a negative number both mean no limit; 150 items is well past the default of 100.
    for (const qint32 maxSize : {0, -5}) {
        SCOPED_TRACE(maxSize);
        const TRef<TRecycleBinPlaylist> bin = NewBin();
        bin->SetMaxSize(maxSize);
        bin->Append(NewItems(QStringLiteral("i"), 150).Get(), false);
        EXPECT_EQ(bin->GetCount(), 150);
    }
}

TEST_F(RecycleBinTest, LoweringTheMaximumTrimsAtOnce)
{
    const TRef<TRecycleBinPlaylist> bin = NewBin();
    bin->Append(NewItems(QStringLiteral("i"), 100).Get(), false);
    bin->SetMaxSize(20);
    const QStringList titles = TitlesOf(*bin);
    ASSERT_EQ(titles.size(), 20);
    EXPECT_EQ(titles.last(), QStringLiteral("i19"));

    const qint32 state = bin->GetUpdateState();
    // Setting the value already in force must not count as a change, so the update state stays
    // put.
    bin->SetMaxSize(20);
    EXPECT_EQ(bin->GetUpdateState(), state);
}

TEST_F(RecycleBinTest, TheConfiguredMaximumIsReadWhenTheBinIsCreated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(dir.path());
    fInstance.SetConfig(config.Get());
    const QString category = QStringLiteral("Kestrova");
    const QString section = QStringLiteral("Options");
    const QString key = QStringLiteral("RecycleBinSize");
    config->WriteInteger(category, section, key, 3);
    const TRef<TRecycleBinPlaylist> bin = NewBin();
    config->WriteInteger(category, section, key, 7);
    EXPECT_EQ(bin->GetMaxSize(), 3);
    EXPECT_EQ(NewBin()->GetMaxSize(), 7);
    // The fixture's instance outlives the local config, so it is detached here. The bin keeps its
    // own maximum of 3 without it: of five appended items, i3 and i4 are cut from the end.
    fInstance.SetConfig(nullptr);

    bin->Append(NewItems(QStringLiteral("i"), 5).Get(), false);
    EXPECT_EQ(TitlesOf(*bin), (QStringList{QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2")}));
}

} // namespace
