/*
 * Follows a list drag from the source's data object to the drop. A view or a test source is
 * registered under a token; the data object carries that token, fetches the items when a format is
 * asked for, and renders them as XML, JSON or file URLs. The receiving side finds the source again
 * from the token block or loads the data into a fresh playlist. The last tests cover what a drop
 * may bring in from elsewhere and whether it moves or copies.
 */
#include "GUI/Tools/ListDragDrop.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Persistence/ClipboardAccess.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "GUI/GUIEnumerationTables.h"
#include "Playlist/Playlists/ClipboardFileList.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

namespace {

class ListDragDropTest : public testing::Test
{
protected:
    ListDragDropTest()
    {
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
    }

    // Replaces the selection by exactly the given rows. Whole rows are selected, since these tests
    // drag list items and not cells.
    void Select(TTitleListTreeView& iView, std::initializer_list<int> iRows)
    {
        iView.selectionModel()->clearSelection();
        for (const int row : iRows)
            iView.selectionModel()->select(iView.Model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TListTestEnvironment fEnvironment;
};

TEST_F(ListDragDropTest, TheDataObjectRendersOnRequestAndAnswersNothingOnceReleased)
{
    QTemporaryDir folder;
    const TRef<IPlaylist> playlist = fEnvironment.PlaylistOf({"a", "b", "c"}, folder.path());
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    view.SetList(playlist.Get());
    Select(view, {0, 2});

    TSerializableListMimeData* data = CreateListDataObject(&fEnvironment.Instance(), view.DragToken(), playlist.Get());
    // The test owns the object, as a drop target or clipboard would; CurrentDragDataObject only
    // points to it. That is why it can still be asked for data after the release below.
    std::unique_ptr<QMimeData> owner(data);
    EXPECT_EQ(CurrentDragDataObject(), data);
    EXPECT_EQ(data->formats(), (QStringList{"application/x-kestrova-kestrova-drag-source",
                                            "application/x-kestrova-kestrova-playlist",
                                            "application/x-kestrova-kestrova-playlist-json", "text/uri-list"}));
    QObject* control = nullptr;
    EXPECT_EQ(GetDragSourceFromData(data, &control), static_cast<ISerializableListDragSource*>(&view));
    EXPECT_EQ(control, &view);

    const TRef<IPlaylist> fromXML = fEnvironment.Factory().CreatePlaylist();
    EXPECT_TRUE(LoadListFromDataObject(data, fromXML.Get()));
    EXPECT_EQ(TListTestEnvironment::TitlesOf(fromXML.Get()), (QStringList{"a", "c"}));
    // The loaded items are new objects, so the target does not share items with the source list.
    EXPECT_NE(fromXML->GetListItem(0), playlist->GetListItem(0));
    // The text/uri-list format ends its lines with CR LF. Only a and c are expected, because row 1
    // is not selected.
    const QStringList files = QString::fromUtf8(data->data(URIListFormat())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(files, (QStringList{QUrl::fromLocalFile(folder.filePath("a.wav")).toString(),
                                  QUrl::fromLocalFile(folder.filePath("c.wav")).toString()}));

    // Releasing ends the drag but does not delete the object: it goes on answering, now with no
    // formats, no data and no source.
    ReleaseDragDataObject();
    EXPECT_EQ(CurrentDragDataObject(), nullptr);
    EXPECT_TRUE(data->formats().isEmpty());
    EXPECT_TRUE(data->data(QStringLiteral("application/x-kestrova-kestrova-playlist")).isEmpty());
    EXPECT_EQ(GetDragSourceFromData(data), nullptr);
}

TEST_F(ListDragDropTest, APlaylistWithoutLocalFilesListsTheFileFormatButGivesNoData)
{
    const TRef<IPlaylist> playlist = fEnvironment.PlaylistOf({"a"});
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    view.SetList(playlist.Get());
    Select(view, {0});
    std::unique_ptr<QMimeData> data(CreateListDataObject(&fEnvironment.Instance(), view.DragToken(), playlist.Get()));
    // The format is offered without a look at the items, so a receiver must be ready for empty
    // data here.
    EXPECT_TRUE(data->hasFormat(URIListFormat()));
    EXPECT_TRUE(data->data(URIListFormat()).isEmpty());
    ReleaseDragDataObject();
}

// A source that counts how often it is asked for its items.
class TCountingDragSource final : public ISerializableListDragSource
{
public:
    explicit TCountingDragSource(TRef<ISerializableList> iItems) : fItems(std::move(iItems)) {}
    bool HasDragData(const QUuid& iGUID) const override { return iGUID == fItems->GetListGUID(); }
    // The comma operator counts the call and then returns the list itself, not a copy, which lets
    // the test compare GetData with the playlist.
    TRef<ISerializableList> GetDragData(const QUuid&) override { return ++Fetches, fItems; }
    int GetDragDataLevel(const ISerializableList*) const override { return 0; }

    int Fetches = 0;

private:
    TRef<ISerializableList> fItems;
};

TEST_F(ListDragDropTest, TheDragDataFetchesTheItemsOnceAndOffersTheListsFormats)
{
    QTemporaryDir folder;
    const TRef<IPlaylist> playlist = fEnvironment.PlaylistOf({"a", "b"}, folder.path());
    QObject control;
    TCountingDragSource source(TRef<ISerializableList>(playlist.Get()));
    // Declared after the control and the source, so it is destroyed before them and the token does
    // not outlive what it names.
    const TDragSourceRegistration registration(&control, &source);
    TSerializableListDragData data(&fEnvironment.Instance(), playlist.Get(), registration.Token());
    EXPECT_EQ(data.GetFormats().size(), 4);
    EXPECT_EQ(source.Fetches, 0) << "nothing is fetched before a request";
    // The source block is made from the token alone, so rendering it needs no fetch.
    EXPECT_EQ(data.Render(DragSourceFormat()), DragSourceBlock(registration.Token()));
    EXPECT_EQ(source.Fetches, 0);
    EXPECT_FALSE(data.Render(ListXMLFormat(playlist.Get())).isEmpty());
    EXPECT_FALSE(data.Render(ListJSONFormat(playlist.Get())).isEmpty());
    EXPECT_EQ(QString::fromUtf8(data.Render(URIListFormat())).count(QStringLiteral("file:")), 2);
    // XML, JSON and the file list have all been rendered by now, and they shared one fetch.
    EXPECT_EQ(source.Fetches, 1);
    EXPECT_EQ(data.GetData(), playlist.Get());
    data.Release();
    // After the release, a request gives nothing and does not go back to the source either.
    EXPECT_TRUE(data.Render(ListXMLFormat(playlist.Get())).isEmpty());
    EXPECT_EQ(source.Fetches, 1);
}

TEST_F(ListDragDropTest, OnlyABlockOfThisProcessWithARegisteredTokenNamesASource)
{
    const TRef<IPlaylist> playlist = fEnvironment.PlaylistOf({"a"});
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    const QByteArray own = DragSourceBlock(view.DragToken());
    // Four bytes of process id in little-endian order, then 16 bytes of token.
    EXPECT_EQ(own.size(), 20);
    EXPECT_EQ(DragSourceFromBlock(own), static_cast<ISerializableListDragSource*>(&view));

    QByteArray otherProcess = own;
    // The token stays valid and only the process id is off by one, so a match on the token alone
    // would be caught.
    qToLittleEndian<quint32>(quint32(QCoreApplication::applicationPid()) + 1, otherProcess.data());
    QByteArray unknownToken = own;
    // Byte 10 lies behind the four bytes of the process id, so this damages the token and leaves
    // the process right.
    unknownToken[10] = char(unknownToken[10] ^ 0x5A);
    // An address where the token belongs, as older senders wrote.
    const QByteArray eightBytes = own.left(8);
    // The last two blocks have the wrong length, 8 and 21 bytes; the longer one even begins with a
    // valid block.
    for (const QByteArray& block : {otherProcess, unknownToken, eightBytes, own + QByteArray("x")}) {
        SCOPED_TRACE(block.toHex().constData());
        EXPECT_EQ(DragSourceFromBlock(block), nullptr);
    }

    QByteArray token;
    {
        // The view dies at the end of this block and its token with it. The data block built
        // afterwards has the right size and process, yet must name no source.
        TTitleListTreeView gone(nullptr, &fEnvironment.Instance());
        token = gone.DragToken();
    }
    EXPECT_EQ(DragSourceFromBlock(DragSourceBlock(token)), nullptr);
}

TEST_F(ListDragDropTest, DroppedDataOfOtherProgramsIsOnlyData)
{
    const TRef<IPlaylist> playlist = fEnvironment.PlaylistOf({"a"});
    const QString xmlFormat = ListXMLFormat(playlist.Get());
    const QString jsonFormat = ListJSONFormat(playlist.Get());

    struct TCase
    {
        const char* Name;
        QString Format;
        QByteArray Data;
        bool Raises;
    };
    // Real XML of the playlist serves as the base, so the document type or entity put in front is
    // all that separates a refused case from the accepted plain one.
    const QString xml = playlist->GetXML(true);
    const QList<TCase> cases{
        {"a document type", xmlFormat,
         StringToGlobalMemory(QStringLiteral("<!DOCTYPE p [<!ENTITY e \"x\">]>") + xml), true},
        {"an entity", xmlFormat, StringToGlobalMemory(QStringLiteral("<!ENTITY e \"x\">") + xml), true},
        {"too large", xmlFormat, QByteArray(cMaxDroppedListSize + 2, 'a'), true},
        {"broken XML", xmlFormat, StringToGlobalMemory(QStringLiteral("<Playlist")), true},
        {"plain XML", xmlFormat, StringToGlobalMemory(xml), false},
        {"JSON", jsonFormat, StringToGlobalMemory(playlist->Save(0)->AsJSon(false, false)), false},
    };
    // An item of a class the factory does not offer for playlist items is left out.
    QString unknownClass = xml;
    unknownClass.replace(QStringLiteral("\"FakeItem\""), QStringLiteral("\"Shell\""));
    // Makes sure that the replacement found its text; otherwise the data below would still hold
    // the known class.
    ASSERT_NE(unknownClass, xml);
    {
        QMimeData data;
        data.setData(xmlFormat, StringToGlobalMemory(unknownClass));
        const TRef<IPlaylist> target = fEnvironment.Factory().CreatePlaylist();
        // Loading succeeds although nothing arrives: an unknown class costs the item, not the
        // whole list.
        EXPECT_TRUE(LoadListFromDataObject(&data, target.Get()));
        EXPECT_EQ(target->GetCount(), 0);
    }
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        QMimeData data;
        data.setData(row.Format, row.Data);
        const TRef<IPlaylist> target = fEnvironment.Factory().CreatePlaylist();
        if (row.Raises) {
            EXPECT_ANY_THROW(LoadListFromDataObject(&data, target.Get()));
            // A refused drop must leave no partly loaded items in the target.
            EXPECT_EQ(target->GetCount(), 0);
        } else {
            EXPECT_TRUE(LoadListFromDataObject(&data, target.Get()));
            EXPECT_EQ(TListTestEnvironment::TitlesOf(target.Get()), QStringList{"a"});
        }
    }
    QMimeData nothing;
    // The same XML that loads under the list format is ignored as plain text: the format decides,
    // not the content, and the answer is false and not an exception.
    nothing.setText(xml);
    const TRef<IPlaylist> target = fEnvironment.Factory().CreatePlaylist();
    EXPECT_FALSE(LoadListFromDataObject(&nothing, target.Get()));
    EXPECT_FALSE(DataObjectHasListData(&nothing, target.Get()));
}

TEST_F(ListDragDropTest, FileDropsTakeLocalRegularFilesOnly)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("one.wav"));
    // Opening for writing creates the file, empty; it only has to exist.
    QFile(file).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    QMimeData data;
    // One URL passes. The others are a folder, a file that does not exist, a web address, the
    // existing path on another host, and a device, which exists but is no regular file.
    data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder.filePath("sub")),
                  QUrl::fromLocalFile(folder.filePath("missing.wav")), QUrl(QStringLiteral("http://example.org/a.mp3")),
                  QUrl(QStringLiteral("file://otherhost") + file), QUrl(QStringLiteral("file:///dev/null"))});
    EXPECT_EQ(LocalFilesOfDrop(&data), QStringList{file});
}

TEST_F(ListDragDropTest, MovesStayInsideTheirViewEverythingElseCopies)
{
    // The first argument says whether the drag stays in its own view. There a plain drag moves and
    // Ctrl makes it a copy; from elsewhere it copies without any key, so the source keeps its
    // items.
    EXPECT_EQ(GetDefaultDropEffect(true, Qt::NoModifier), Qt::MoveAction);
    EXPECT_EQ(GetDefaultDropEffect(true, Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(GetDefaultDropEffect(false, Qt::NoModifier), Qt::CopyAction);
}

} // namespace
