/*
 * Checks cart items, triggers and item lists without a controller or a page. Items are built
 * around dummy playlist items, written with GetXML, and read back through a parsed document into a
 * fresh item. The XML tests pin down which defaults are left out and how odd input is read; the
 * list test covers lookup by ID and by number.
 */
#include "Cartwall/CartwallItems.h"

#include "Cartwall/CartwallTestSupport.h"
#include "Foundation/SXMLDocument.h"

#include <gtest/gtest.h>

namespace {

class CartwallItemsTest : public CartwallTestBase
{
protected:
    // Without an argument the ID is empty, which suits items that are about to be filled by
    // LoadFromXML.
    TRef<TAudioCartwallItem> MakeItem(const QString& iID = QString())
    {
        const TRef<TAudioCartwallItem> item =
            MakeInstanceObject<TAudioCartwallItem>(&fInstance, fFactory->CreateDummyPlaylistItem());
        item->SetID(iID);
        return item;
    }

    static QString XMLOf(const ISerializable& iObject) { return iObject.GetXML(false); }
};

} // namespace

TEST_F(CartwallItemsTest, ItemsAndTriggersLeaveTheirDefaultsOut)
{
    const TRef<TCartwallTrigger> trigger = MakeInstanceObject<TCartwallTrigger>(&fInstance);
    // StartItem is written (the declared default names no action), OnStart is not.
    const QString triggerXML = XMLOf(*trigger);
    EXPECT_TRUE(triggerXML.contains(QStringLiteral("<Action>StartItem</Action>"))) << triggerXML.toStdString();
    EXPECT_FALSE(triggerXML.contains(QStringLiteral("Condition")));
    EXPECT_FALSE(triggerXML.contains(QStringLiteral("AdditionalActions")));

    const TRef<TAudioCartwallItem> item = MakeItem(QStringLiteral("{A}"));
    const QString itemXML = XMLOf(*item);
    EXPECT_TRUE(itemXML.startsWith(QStringLiteral("<CartwallItem Class=\"Audio\">"))) << itemXML.toStdString();
    EXPECT_TRUE(itemXML.contains(QStringLiteral("<ID>{A}</ID>")));
    EXPECT_TRUE(itemXML.contains(QStringLiteral("<PlaylistItem")));
    // The names are searched for in the whole text, the nested playlist item included, so none of
    // them may turn up anywhere in it.
    for (const char* absent : {"Left", "Top", "Width", "Height", "Options", "Triggers"})
        EXPECT_FALSE(itemXML.contains(QLatin1String(absent))) << absent;

    // The rectangle holds left, top, right and bottom, so this one is 2 wide and 3 high.
    item->SetRect(TCartwallRect{1, 2, 3, 5});
    item->SetOptions(TCartwallItemOptions{cioLoop, cioNoIcon});
    trigger->SetCondition(tcOnStop);
    // The action stays at StartItem, so the copy also shows that this value survives the round
    // trip beside a changed condition.
    trigger->SetOtherItem(QStringLiteral("{B}"));
    item->GetTriggers()->Add(trigger.Get());
    const TRef<TAudioCartwallItem> copy = MakeItem();
    copy->LoadFromXML(CreateXMLDocFromXML(XMLOf(*item))->GetDocumentElement().Get());
    EXPECT_EQ(copy->GetRect(), (TCartwallRect{1, 2, 3, 5}));
    EXPECT_EQ(copy->GetOptions(), (TCartwallItemOptions{cioLoop, cioNoIcon}));
    ASSERT_EQ(copy->GetTriggers()->GetCount(), 1);
    EXPECT_EQ(copy->GetTriggers()->GetItem(0)->GetCondition(), tcOnStop);
    EXPECT_EQ(copy->GetTriggers()->GetItem(0)->GetAction(), taStartItem);
    EXPECT_EQ(copy->GetTriggers()->GetItem(0)->GetOtherItem(), QStringLiteral("{B}"));
    EXPECT_TRUE(copy->GetPlaylistItem());
    EXPECT_TRUE(copy->Equals(item.Get(), 0));
}

TEST_F(CartwallItemsTest, ReadingSkipsNamelessOptionsAndKeepsTheLastPlaylistItem)
{
    const TRef<IPlaylistItem> first = fFactory->CreateDummyPlaylistItem();
    first->SetTitle(QStringLiteral("First"));
    const TRef<IPlaylistItem> second = fFactory->CreateDummyPlaylistItem();
    second->SetTitle(QStringLiteral("Second"));
    // The first option has an empty name and is skipped although its value is on. Loop has no
    // value at all and still counts as set.
    const QString xml = QStringLiteral("<CartwallItem Class=\"Audio\"><Options><Option Name=\"\" Value=\"on\"/>"
                                       "<Option Name=\"Loop\"/></Options>%1%2</CartwallItem>")
                            .arg(first->GetXML(false), second->GetXML(false));
    const TRef<TAudioCartwallItem> item = MakeItem();
    item->LoadFromXML(CreateXMLDocFromXML(xml)->GetDocumentElement().Get());
    EXPECT_EQ(item->GetOptions(), TCartwallItemOptions{cioLoop});
    ASSERT_TRUE(item->GetPlaylistItem());
    // The caption comes from the title of the playlist item, so it tells which of the two elements
    // was kept.
    EXPECT_EQ(item->GetCaption(), QStringLiteral("Second"));
}

TEST_F(CartwallItemsTest, ListsFindByIDAndNumberAndLeaveOneOut)
{
    const TRef<TCartwallItemList> list = MakeInstanceObject<TCartwallItemList>(&fInstance, false);
    const TRef<TAudioCartwallItem> a = MakeItem(QStringLiteral("a"));
    const TRef<TAudioCartwallItem> b = MakeItem(QStringLiteral("b"));
    b->SetIndex(2);
    list->Add(a.Get());
    list->Add(b.Get());
    EXPECT_EQ(list->IndexOfUniqueID(QStringLiteral("b")), 1);
    // IDs are compared with case, so "B" does not find "b".
    EXPECT_EQ(list->IndexOfUniqueID(QStringLiteral("B")), -1);
    // Item a was given no number and so has 0; a search for 0 finds it like any other number.
    EXPECT_EQ(list->FindByIndex(0).Get(), static_cast<ICartwallItem*>(a.Get()));
    EXPECT_EQ(list->FindByIndex(2).Get(), static_cast<ICartwallItem*>(b.Get()));
    EXPECT_FALSE(list->FindByIndex(3));
    // The result is a separate list: the original still holds two items, which is why index 2 is
    // the first to throw below.
    const TRef<ICartwallItemList> others = list->GetOtherItems(a.Get());
    ASSERT_EQ(others->GetCount(), 1);
    EXPECT_EQ(others->GetItem(0).Get(), static_cast<ICartwallItem*>(b.Get()));
    EXPECT_EQ(others->GetOtherItems(b.Get())->GetCount(), 0);
    EXPECT_THROW(list->GetItem(2), EArgumentOutOfRangeException);
}
