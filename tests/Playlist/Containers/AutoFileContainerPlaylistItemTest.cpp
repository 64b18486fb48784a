/*
 * Tests a container that fills itself from the files of a folder. The fixture writes small files
 * with chosen ages into a temporary folder and sets the instance's clock to a fixed time, so
 * sorting by date and the age limit give exact results. Some tests look at the file list, which
 * shows selection and order, and others at the playlist, where a counter of created items reveals
 * whether the cache was used. The rest follow the settings through cloning and XML.
 */
#include "Playlist/Containers/AutoFileContainerPlaylistItem.h"

#include "Foundation/SXMLDocument.h"
#include "Playlist/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class AutoFileContainerPlaylistItemTest : public testing::Test
{
protected:
    AutoFileContainerPlaylistItemTest()
    {
        // fNow is declared last but is initialized before this body runs. From here on the
        // container measures ages against this time.
        fEnvironment.Instance().SetNow(TDateTime::FromQDateTime(fNow));
    }

    // A file of iSize bytes, last written iMinutesAgo minutes before the instance's now.
    void WriteFile(const QString& iName, double iMinutesAgo, int iSize = 1)
    {
        QFile file(fFolder.filePath(iName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(QByteArray(iSize, 'x')), iSize);
        // Written out first, so closing does not touch the time again.
        ASSERT_TRUE(file.flush());
        // Minutes become milliseconds: 10.0 puts the time 600000 ms before fNow. Fractions of a
        // minute work too.
        ASSERT_TRUE(file.setFileTime(fNow.addMSecs(static_cast<qint64>(-iMinutesAgo * 60000.0)),
                                     QFileDevice::FileModificationTime));
    }

    TRef<TAutoFileContainerPlaylistItem> NewContainer()
    {
        const TRef<TAutoFileContainerPlaylistItem> item =
            MakeInstanceObject<TAutoFileContainerPlaylistItem>(&fEnvironment.Instance());
        // The files hold nothing but "x" bytes, so there are no tags or durations to import.
        item->SetImportTasks({});
        item->SetFolder(fFolder.path());
        return item;
    }

    // Leaves out the folder, so expected lists do not depend on the path of the temporary folder.
    static QStringList NamesOf(const QList<TFileInfo>& iFiles)
    {
        QStringList result;
        for (const TFileInfo& file : iFiles)
            result.append(QFileInfo(file.Name).fileName());
        return result;
    }

    // Goes through the playlist's items instead of the file list and expects each of them to be a
    // file item.
    static QStringList FilesOf(IPlaylist& iPlaylist)
    {
        QStringList result;
        for (int index = 0; index < iPlaylist.GetCount(); ++index)
            result.append(QFileInfo(QueryForced<IFilePlaylistItem>(iPlaylist.GetItem(index))->GetFilename()).fileName());
        return result;
    }

    TContainerTestEnvironment fEnvironment;
    QTemporaryDir fFolder;
    // Whole seconds, so file times keep it exactly.
    const QDateTime fNow = QDateTime::currentDateTime().addSecs(-3600).addMSecs(
        -QDateTime::currentDateTime().time().msec());
};

TEST_F(AutoFileContainerPlaylistItemTest, ANewItemPlaysTheNewestFilesFirst)
{
    const TRef<TAutoFileContainerPlaylistItem> item = NewContainer();
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Automatic File Container"));
    EXPECT_EQ(item->GetSortKey(), skDate);
    EXPECT_EQ(item->GetSortOrder(), soDescending);
    // The folder is still empty: the item says so, and building a source throws instead of
    // returning one without content.
    EXPECT_TRUE(item->IsContentEmpty(false));
    EXPECT_THROW(item->BuildSource(apOnAir), EContainerIsEmpty);

    // f1 is 10 minutes old and f5 is 50, so newest first means f1 to f5.
    for (int index = 1; index <= 5; ++index)
        WriteFile(QStringLiteral("f%1.mp3").arg(index), 10.0 * index);
    EXPECT_EQ(NamesOf(item->GetFileList()), (QStringList{"f1.mp3", "f2.mp3", "f3.mp3", "f4.mp3", "f5.mp3"}));
    // The limit applies after sorting, so the two newest files are kept.
    item->SetItemCount(2);
    EXPECT_EQ(NamesOf(item->GetFileList()), (QStringList{"f1.mp3", "f2.mp3"}));
    EXPECT_FALSE(item->IsContentEmpty(false));
}

TEST_F(AutoFileContainerPlaylistItemTest, MaximumAgeKeepsAFileExactlyThatOld)
{
    WriteFile(QStringLiteral("ten.mp3"), 10.0);
    WriteFile(QStringLiteral("twenty.mp3"), 20.0);
    WriteFile(QStringLiteral("thirty.mp3"), 30.0);
    const TRef<TAutoFileContainerPlaylistItem> item = NewContainer();
    // The limit is inclusive: the file aged exactly 20 minutes stays, the one aged 30 goes. With
    // the clock five minutes further on, the ages are 15, 25 and 35, and one file is left. By the
    // system clock, which is about an hour ahead of fNow, even the first file would be too old.
    item->SetMaxAge(20);
    EXPECT_EQ(NamesOf(item->GetFileList()), (QStringList{"ten.mp3", "twenty.mp3"}));
    // The age runs on the instance's clock, not on the raw system clock.
    fEnvironment.Instance().SetNow(TDateTime::FromQDateTime(fNow.addSecs(5 * 60)));
    EXPECT_EQ(NamesOf(item->GetFileList()), QStringList{"ten.mp3"});
}

TEST_F(AutoFileContainerPlaylistItemTest, NamesSortNaturallyAndPatternsPickFiles)
{
    WriteFile(QStringLiteral("item10.mp3"), 1.0);
    WriteFile(QStringLiteral("item2.mp3"), 2.0);
    WriteFile(QStringLiteral("notes.txt"), 3.0);
    const TRef<TAutoFileContainerPlaylistItem> item = NewContainer();
    item->SetSortKey(skName);
    item->SetSortOrder(soAscending);
    // Compared character by character, "item10" would come before "item2"; natural order compares
    // the numbers 2 and 10. The text file is missing because without a pattern only audio files
    // are listed.
    EXPECT_EQ(NamesOf(item->GetFileList()), (QStringList{"item2.mp3", "item10.mp3"}));
    item->SetSortOrder(soDescending);
    EXPECT_EQ(NamesOf(item->GetFileList()), (QStringList{"item10.mp3", "item2.mp3"}));
    // A pattern lists what it matches without the audio test.
    item->SetPattern(QStringLiteral("*.txt"));
    EXPECT_EQ(NamesOf(item->GetFileList()), QStringList{"notes.txt"});
    // With or without the trailing delimiter.
    item->SetPattern(QString());
    item->SetFolder(fFolder.path() + QLatin1Char('/'));
    // Both audio files are found again, so clearing the pattern also brings back the audio test.
    EXPECT_EQ(item->GetFileList().size(), 2);
    // A folder that does not exist gives an empty list, not an exception.
    item->SetFolder(fFolder.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(item->GetFileList().isEmpty());
}

TEST_F(AutoFileContainerPlaylistItemTest, TheCacheMakesItemsOnlyForNewOrChangedFiles)
{
    const TRef<TAutoFileContainerPlaylistItem> item = NewContainer();
    WriteFile(QStringLiteral("a.mp3"), 1.0);
    WriteFile(QStringLiteral("b.mp3"), 2.0);
    // The tests compare against this starting value, so they do not depend on where the counter
    // begins.
    const int before = item->CreatedItemCount();
    TRef<IPlaylist> playlist = item->GetPlaylist();
    EXPECT_EQ(FilesOf(*playlist), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_EQ(item->CreatedItemCount(), before + 2);

    playlist = item->GetPlaylist();
    // Nothing changed in the folder, so the second playlist is served from the cache.
    EXPECT_EQ(item->CreatedItemCount(), before + 2);

    // The file keeps its write time and grows from 1 to 5 bytes, so the size alone has to mark it
    // as changed. That makes one new item; removing the other file makes none.
    WriteFile(QStringLiteral("b.mp3"), 2.0, 5);
    ASSERT_TRUE(QFile::remove(fFolder.filePath(QStringLiteral("a.mp3"))));
    playlist = item->GetPlaylist();
    EXPECT_EQ(FilesOf(*playlist), QStringList{"b.mp3"});
    EXPECT_EQ(item->CreatedItemCount(), before + 3);

    // A file that comes back is made anew: the deleted one left the cache.
    WriteFile(QStringLiteral("a.mp3"), 1.0);
    playlist = item->GetPlaylist();
    // The file came back with its old time and size. Had its cache entry been kept, it would have
    // matched and the count would have stayed at three.
    EXPECT_EQ(item->CreatedItemCount(), before + 4);
}

TEST_F(AutoFileContainerPlaylistItemTest, ANewItemTakesTheFactorysImportTasks)
{
    fEnvironment.Factory().SetDefaultImportTasks({fitTags, fitDuration});
    const TRef<TAutoFileContainerPlaylistItem> item =
        MakeInstanceObject<TAutoFileContainerPlaylistItem>(&fEnvironment.Instance());
    EXPECT_EQ(item->GetImportTasks(), (TFileImportTasks{fitTags, fitDuration}));
    // The stored default stays the empty set: an item saved without tasks loads without them.
    item->SetImportTasks({});
    // Starts with the factory's two tasks, like any new item here, so loading has to replace them
    // with the empty set and not merely leave them alone.
    const TRef<TAutoFileContainerPlaylistItem> loaded =
        MakeInstanceObject<TAutoFileContainerPlaylistItem>(&fEnvironment.Instance());
    loaded->LoadFromXML(item->GetXMLDoc()->GetDocumentElement().Get());
    EXPECT_EQ(loaded->GetImportTasks(), TFileImportTasks());
}

TEST_F(AutoFileContainerPlaylistItemTest, SettingsSurviveXML)
{
    const TRef<TAutoFileContainerPlaylistItem> item = NewContainer();
    item->SetPattern(QStringLiteral("news_*.mp3"));
    item->SetItemCount(3);
    item->SetSortKey(skName);
    item->SetMaxAge(45);
    // The settings are checked on two ways, first through a clone and then by loading the XML into
    // a new item.
    const TRef<TAutoFileContainerPlaylistItem> copy = QueryForced<TAutoFileContainerPlaylistItem>(item->Clone());
    EXPECT_EQ(copy->GetFolder(), fFolder.path());
    EXPECT_EQ(copy->GetPattern(), QStringLiteral("news_*.mp3"));
    EXPECT_EQ(copy->GetItemCount(), 3);
    EXPECT_EQ(copy->GetSortKey(), skName);
    EXPECT_EQ(copy->GetMaxAge(), 45);
    const TRef<TAutoFileContainerPlaylistItem> loaded =
        MakeInstanceObject<TAutoFileContainerPlaylistItem>(&fEnvironment.Instance());
    loaded->LoadFromXML(item->GetXMLDoc()->GetDocumentElement().Get());
    EXPECT_EQ(loaded->GetPattern(), QStringLiteral("news_*.mp3"));
    // The order was never set in this test, so this checks that the default is still in force
    // after loading, next to a sort key that was changed.
    EXPECT_EQ(loaded->GetSortOrder(), soDescending);
    EXPECT_EQ(loaded->GetMaxAge(), 45);
}

} // namespace
