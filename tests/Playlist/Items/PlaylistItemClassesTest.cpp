/*
 * Checks the simple item kinds (dummy, break, command and error) from creation by class ID to
 * storing and loading. A table compares each fresh item's XML, category, capabilities and
 * interfaces, and loads the same XML back through the factory. The other tests cover refused class
 * IDs, the factory's direct creators, error items made from a message, and the command text. All
 * of them work through the factory and instance of one environment, which the fixture builds anew
 * for each test.
 */
#include "Playlist/Items/PlaylistItemClasses.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/ErrorPlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/PlaylistItemTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

class PlaylistItemClassesTest : public ::testing::Test
{
protected:
    TItemTestEnvironment fEnvironment;
};

TEST_F(PlaylistItemClassesTest, TheFactoryCreatesEachSimpleKindByClassID)
{
    struct TRow
    {
        QString ClassID;
        // The interface of the kind itself, used for a second lookup in the factory beside the
        // general IPlaylistItem one.
        QUuid KindInterface;
        QString Xml;
        TPlaylistItemCategory Category;
        TPlaylistItemCapabilities Capabilities;
        // One flag stands for two interfaces, IAddablePlaylistItem and IDBAddablePlaylistItem; the
        // error item must offer neither.
        bool Addable;
    };
    const QList<TRow> rows = {
        {QStringLiteral("Dummy"), IDummyPlaylistItem::InterfaceID(),
         QStringLiteral("<PlaylistItem Class=\"Dummy\"><Title>Dummy</Title><Type>Dummy</Type></PlaylistItem>"),
         picDummy, {picEditDuration}, true},
        {QStringLiteral("Break"), IBreakPlaylistItem::InterfaceID(),
         QStringLiteral("<PlaylistItem Class=\"Break\"><Title>BREAK</Title><Type>Break</Type></PlaylistItem>"),
         picBreak, {}, true},
        {QStringLiteral("Command"), ICommandPlaylistItem::InterfaceID(),
         QStringLiteral("<PlaylistItem Class=\"Command\"><Title>COMMAND</Title><Type>Command</Type>"
                        "<Timing>Excluded</Timing></PlaylistItem>"),
         picCommand, {}, true},
        {QStringLiteral("Error"), IErrorPlaylistItem::InterfaceID(),
         QStringLiteral("<PlaylistItem Class=\"Error\"><Title>Error</Title><Artist>ERROR</Artist><Type>Error</Type>"
                        "<Options><ErrorCheckError/></Options></PlaylistItem>"),
         picOther, {picEditDuration}, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.ClassID.toStdString());
        const TRef<IPlaylistItem> item = fEnvironment.Create(row.ClassID);
        EXPECT_EQ(item->GetObjectClassID(), row.ClassID);
        // The whole element is compared, so a field that a fresh item starts or stops writing
        // breaks its row, as does a changed default title or type.
        EXPECT_EQ(ElementXML(*item), row.Xml);
        EXPECT_EQ(item->GetItemCategory(), row.Category);
        EXPECT_EQ(item->GetCapabilities(), row.Capabilities);
        EXPECT_FALSE(item->IsPlayable());
        EXPECT_FALSE(item->IsCueable());
        EXPECT_EQ(Supports<IAddablePlaylistItem>(item), row.Addable);
        EXPECT_EQ(Supports<IDBAddablePlaylistItem>(item), row.Addable);
        // Registered under its own interface too.
        TRef<IInterface> byKind;
        // The factory looks classes up by interface and class ID together, so registration under
        // IPlaylistItem alone would not satisfy this call.
        EXPECT_TRUE(fEnvironment.Factory().TryCreateObjectByClassID(row.KindInterface, row.ClassID, byKind));
        // And loaded back from its stored form as the same kind.
        EXPECT_EQ(fEnvironment.FromXML(row.Xml)->GetObjectClassID(), row.ClassID);
    }
}

TEST_F(PlaylistItemClassesTest, AnUnknownOrMissingClassIDIsRefused)
{
    struct TRow
    {
        QString Xml;
        QString Message;
    };
    // A missing Class attribute is refused in the same way as an unknown one; the message then
    // ends after the colon and space, with no ID.
    for (const TRow& row : QList<TRow>{
             {QStringLiteral("<PlaylistItem Class=\"Bogus\"><Title>x</Title></PlaylistItem>"),
              QStringLiteral("Invalid class ID: Bogus")},
             {QStringLiteral("<PlaylistItem><Title>x</Title></PlaylistItem>"), QStringLiteral("Invalid class ID: ")},
         }) {
        SCOPED_TRACE(row.Xml.toStdString());
        try {
            fEnvironment.FromXML(row.Xml);
            // Reached only when the load does not throw; without it, an accepted class ID would
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), row.Message);
        }
    }
}

TEST_F(PlaylistItemClassesTest, TheFactoryMakesDummyBreakAndCommandItemsDirectly)
{
    // The interface is queried because the result has to be of the right kind, not merely an item.
    EXPECT_TRUE(Supports<IDummyPlaylistItem>(fEnvironment.Factory().CreateDummyPlaylistItem()));
    EXPECT_TRUE(Supports<IBreakPlaylistItem>(fEnvironment.Factory().CreateBreakPlaylistItem()));
    EXPECT_TRUE(Supports<ICommandPlaylistItem>(fEnvironment.Factory().CreateCommandPlaylistItem()));
}

TEST_F(PlaylistItemClassesTest, AnErrorItemWithAMessageIsTitledWithItAndAlwaysErroneous)
{
    // An empty message gives an empty title, yet the item must still be marked as an error.
    for (const QString& message : {QString(), QStringLiteral("File not found: a.mp3")}) {
        SCOPED_TRACE(message.toStdString());
        const TRef<IPlaylistItem> item = TErrorPlaylistItem::CreateWithMessage(&fEnvironment.Instance(), message);
        EXPECT_EQ(item->GetTitle(), message);
        EXPECT_EQ(item->GetArtist(), QStringLiteral("ERROR"));
        EXPECT_EQ(item->GetItemType(), pitError);
        EXPECT_TRUE(item->GetOptions().Contains(pioErrorCheckError));
        // This text comes from the ErrorCheckError option. The message passed at creation shows up
        // in the title and not in the result of the check.
        EXPECT_EQ(item->ErrorCheck(), QStringLiteral("Item marked as erroneous in options"));
    }
}

TEST_F(PlaylistItemClassesTest, ALoadedItemKeepsItsStoredValues)
{
    const TRef<IPlaylistItem> dummy = fEnvironment.FromXML(
        QStringLiteral("<PlaylistItem Class=\"Dummy\"><Title>Bed</Title><Type>Bed</Type></PlaylistItem>"));
    EXPECT_EQ(dummy->GetTitle(), QStringLiteral("Bed"));
    // The stored type replaces the type Dummy that a newly created item of this class carries.
    EXPECT_EQ(dummy->GetItemType(), pitBed);
    // A stored error item without options keeps none.
    const TRef<IPlaylistItem> error =
        fEnvironment.FromXML(QStringLiteral("<PlaylistItem Class=\"Error\"><Title>x</Title></PlaylistItem>"));
    // A created error item starts with ErrorCheckError set. Loading must not let that default show
    // through when the XML has no Options element, and without the option the check finds nothing.
    EXPECT_EQ(error->GetOptions(), TPlaylistItemOptions());
    EXPECT_EQ(error->ErrorCheck(), QString());
}

TEST_F(PlaylistItemClassesTest, TheCommandIsStoredAfterTheCommonFieldsAndMarksItemDataOnly)
{
    const TRef<ICommandPlaylistItem> item = QueryForced<ICommandPlaylistItem>(fEnvironment.Create(QStringLiteral("Command")));
    const TChangeRecorder changes(fEnvironment.Instance(), *item);
    item->SetCommand(QStringLiteral("PLAYER 1 START"));
    // The repeated call sets the same text and must post nothing, so one entry is left in the
    // recorder.
    item->SetCommand(QStringLiteral("PLAYER 1 START"));
    EXPECT_EQ(changes.Changes(), QList<quint32>{cdPIItemData});
    EXPECT_EQ(ElementXML(*item),
              QStringLiteral("<PlaylistItem Class=\"Command\"><Title>COMMAND</Title><Type>Command</Type>"
                             "<Timing>Excluded</Timing><Command>PLAYER 1 START</Command></PlaylistItem>"));
    const TRef<ICommandPlaylistItem> loaded = QueryForced<ICommandPlaylistItem>(fEnvironment.FromXML(ElementXML(*item)));
    EXPECT_EQ(loaded->GetCommand(), QStringLiteral("PLAYER 1 START"));
    // The JSON path is checked separately, since it reads from a persistent object and not from an
    // XML element.
    const TRef<ICommandPlaylistItem> fromJSON = QueryForced<ICommandPlaylistItem>(
        fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(item->Save(0).Get()));
    EXPECT_EQ(fromJSON->GetCommand(), QStringLiteral("PLAYER 1 START"));
}

} // namespace
