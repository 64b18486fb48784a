/*
 * Checks the behaviour that all playlist items share, using dummy and command items from the test
 * environment's factory. The first part sends an item with all common fields filled through XML,
 * JSON, Clone and Assign, and covers field order, filters and older stored forms. The second part
 * calls the setters and compares the change bits that reach an observer, including the silence
 * after an unchanged value. The last part covers snapshots, the error check, traversal, and what
 * an item without audio refuses or answers with a fallback. Two small classes declared here show
 * the default storage order for comparison.
 */
#include "Playlist/Items/PlaylistItem.h"

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/PlaylistItemTestSupport.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

namespace {

TDateTime TimeOfDay(int iHour, int iMinute, int iSecond)
{
    // SecondsToDateTime takes seconds since midnight: 6:30:00 gives 6 * 3600 + 30 * 60 + 0 =
    // 23400.
    return SecondsToDateTime(iHour * 3600 + iMinute * 60 + iSecond);
}

// Two plain serializable classes: storage order of classes that do not ask for another.
class TOrderParent : public TSerializableObject
{
    KV_CLASS(TOrderParent, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;

protected:
    // Protected and not private, so that TOrderChild can derive from this class while outside code
    // still cannot delete an object directly.
    ~TOrderParent() override = default;

private:
    QString fParentText;
};

class TOrderChild final : public TOrderParent
{
    KV_CLASS(TOrderChild, TOrderParent)

public:
    using TOrderParent::TOrderParent;

private:
    ~TOrderChild() override = default;

    QString fChildText;
};

} // namespace

KV_DEFINE_CLASS(TOrderParent, [](TClassInfoBuilder<TOrderParent>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("OrderParent")));
    // Ties the member to the stored name Parent with an empty string as default. The order test
    // sets the field by this stored name, not by the member's name.
    b.Field("fParentText", &TOrderParent::fParentText, PersistentStringAttribute(QStringLiteral("Parent"), QString()));
})

KV_DEFINE_CLASS(TOrderChild, [](TClassInfoBuilder<TOrderChild>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("OrderChild")));
    b.Field("fChildText", &TOrderChild::fChildText, PersistentStringAttribute(QStringLiteral("Child"), QString()));
})

namespace {

// Each test gets its own environment, and the helpers create their items in it. Items must
// therefore not be kept beyond the test.
class PlaylistItemTest : public ::testing::Test
{
protected:
    TRef<IPlaylistItem> Dummy() { return fEnvironment.Create(QStringLiteral("Dummy")); }
    TRef<IPlaylistItem> Command() { return fEnvironment.Create(QStringLiteral("Command")); }
    TRef<IPlaylistItem> FromXML(const QString& iXML) { return fEnvironment.FromXML(iXML); }
    TFakeActionList& StartActions(IPlaylistItem& iItem)
    {
        // The temporary reference ends with this statement, so the returned list is valid only as
        // long as the item holds it. Asking for the list also creates it on an item that had none,
        // which matters to tests about unused lists.
        return *QueryForced<TFakeActionList>(iItem.GetStartActions());
    }
    TFakeActionList& StopActions(IPlaylistItem& iItem) { return *QueryForced<TFakeActionList>(iItem.GetStopActions()); }

    // An item with every common field away from its default.
    TRef<IPlaylistItem> FullItem()
    {
        const TRef<IPlaylistItem> item = Command();
        // Contains the characters that XML has to escape, so a missing escape or a double one
        // shows up in the round trip.
        item->SetTitle(QStringLiteral("Title <&>"));
        item->SetArtist(QStringLiteral("Artist"));
        item->SetItemType(pitJingle);
        // Three decimals are the precision of stored times, so this value comes back exactly and
        // can be compared with ==.
        item->SetDuration(183.456);
        item->SetEndType(QStringLiteral("Fade"));
        item->SetComment(QStringLiteral("Comment"));
        item->SetDatabase(QStringLiteral("Main"));
        item->SetDatabaseID(QStringLiteral("42"));
        item->SetExternalID(QStringLiteral("EXT-1"));
        // The fixed time is stored only with hard or soft timing. With normal timing the FixTime
        // set below would be lost on the way through XML or JSON.
        item->SetTiming(timSoft);
        item->SetFixTime(TimeOfDay(6, 30, 0));
        item->SetFixTimeFrame(5);
        item->SetIconFilename(QStringLiteral("icon.png"));
        // The length is given because the data has a zero byte in the middle; without it the array
        // would end after four of the six bytes.
        item->SetIconData(QByteArray("\x89PNG\0\1", 6));
        item->GetAttributes()->SetValue(QStringLiteral("$PLAYLISTSLOT"), QStringLiteral("3"));
        item->GetAttributes()->SetValue(QStringLiteral("mood"), QStringLiteral("calm"));
        // A fake list without a name counts as empty and is not written, so the names are what
        // makes both lists appear in the stored form.
        StartActions(*item).SetName(QStringLiteral("start"));
        StopActions(*item).SetName(QStringLiteral("stop"));
        item->SetOptions({pioNoLogging, pioLinked, pioAutoReload});
        item->SetCustomized(true);
        item->SetColor(0x00336699);
        item->SetAutoMixLocked(true);
        // The snapshot flag is a stored field too, and ExpectSameFields compares it.
        item->CreateSnapshot(false);
        return item;
    }

    static void ExpectSameFields(IPlaylistItem& iExpected, IPlaylistItem& iActual)
    {
        EXPECT_EQ(iActual.GetTitle(), iExpected.GetTitle());
        EXPECT_EQ(iActual.GetArtist(), iExpected.GetArtist());
        EXPECT_EQ(iActual.GetItemType(), iExpected.GetItemType());
        EXPECT_EQ(iActual.GetDuration(), iExpected.GetDuration());
        EXPECT_EQ(iActual.GetEndType(), iExpected.GetEndType());
        EXPECT_EQ(iActual.GetComment(), iExpected.GetComment());
        EXPECT_EQ(iActual.GetDatabase(), iExpected.GetDatabase());
        EXPECT_EQ(iActual.GetDatabaseID(), iExpected.GetDatabaseID());
        EXPECT_EQ(iActual.GetExternalID(), iExpected.GetExternalID());
        EXPECT_EQ(iActual.GetTiming(), iExpected.GetTiming());
        // Compared as text in whole seconds, the form in which the time is stored, so a tiny
        // difference in the floating point value does not matter.
        EXPECT_EQ(TimeToISO(iActual.GetFixTime()), TimeToISO(iExpected.GetFixTime()));
        EXPECT_EQ(iActual.GetFixTimeFrame(), iExpected.GetFixTimeFrame());
        EXPECT_EQ(iActual.GetIconFilename(), iExpected.GetIconFilename());
        EXPECT_EQ(iActual.GetIconData(), iExpected.GetIconData());
        EXPECT_EQ(iActual.GetAttributes()->GetText(), iExpected.GetAttributes()->GetText());
        // The two items hold different list objects, so the names are compared and not the
        // references.
        EXPECT_EQ(QueryForced<TFakeActionList>(iActual.GetStartActions())->GetName(),
                  QueryForced<TFakeActionList>(iExpected.GetStartActions())->GetName());
        EXPECT_EQ(QueryForced<TFakeActionList>(iActual.GetStopActions())->GetName(),
                  QueryForced<TFakeActionList>(iExpected.GetStopActions())->GetName());
        EXPECT_EQ(iActual.GetOptions(), iExpected.GetOptions());
        EXPECT_EQ(iActual.GetCustomized(), iExpected.GetCustomized());
        EXPECT_EQ(iActual.GetColor(), iExpected.GetColor());
        EXPECT_EQ(iActual.HasSnapshot(), iExpected.HasSnapshot());
        EXPECT_EQ(iActual.GetAutoMixLocked(), iExpected.GetAutoMixLocked());
    }

    TItemTestEnvironment fEnvironment;
};

// ---- persistence ----

TEST_F(PlaylistItemTest, EveryFieldSurvivesXMLAndJSON)
{
    const TRef<IPlaylistItem> item = FullItem();
    {
        SCOPED_TRACE("XML");
        const TRef<IPlaylistItem> loaded = FromXML(ElementXML(*item));
        ExpectSameFields(*item, *loaded);
        // Equals with filter 0 leaves nothing out and so complements the field by field comparison
        // above.
        EXPECT_TRUE(loaded->Equals(item.Get(), 0));
    }
    {
        SCOPED_TRACE("JSON");
        const TRef<IPersistentObject> json = item->Save(0);
        const TRef<IPlaylistItem> loaded = fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(json.Get());
        ExpectSameFields(*item, *loaded);
        // Saving the loaded item again and comparing the text also catches fields that
        // ExpectSameFields does not read.
        EXPECT_EQ(loaded->Save(0)->AsJSon(false, true), json->AsJSon(false, true));
    }
}

TEST_F(PlaylistItemTest, FieldsAreWrittenBaseFirstInDeclarationOrder)
{
    const TRef<IPlaylistItem> item = FullItem();
    // Sets the one field of the derived class, so that its place after the common fields can be
    // seen.
    QueryForced<ICommandPlaylistItem>(item)->SetCommand(QStringLiteral("GO"));
    QStringList names;
    const TRef<ISXMLNode> element = item->SaveAsXML(CreateXMLDoc().Get(), 0);
    const TRef<ISXMLNodeList> children = element->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i)
        names.append(children->GetItem(i)->GetNodeName());
    // FixTime is a common field but comes last, even after the derived class's Command, while
    // FixTimeFrame stands among the other common fields. Code that reads by position would depend
    // on this order.
    EXPECT_EQ(names, QStringList({"Title", "Artist", "Type", "Duration", "EndType", "Comment", "Database",
                                  "DatabaseID", "ExternalID", "Timing", "IconFilename", "IconData", "Attributes",
                                  "StartActions", "StopActions", "Options", "Customized", "Color", "FixTimeFrame",
                                  "HasSnapshot", "AutoMixLocked", "Command", "FixTime"}));
    QStringList jsonNames = item->Save(0)->GetNamesArray();
    // JSON stores the class ID as a last value of its own, where XML has an attribute. It is taken
    // off so that the remaining names can be compared with the XML ones.
    EXPECT_EQ(jsonNames.takeLast(), QStringLiteral("Class"));
    EXPECT_EQ(jsonNames, names);

    // Classes that ask for nothing else keep their own fields first.
    const TRef<TOrderChild> other = MakeInstanceObject<TOrderChild>(&fEnvironment.Instance());
    // The parent's field is set first and still comes out second, so the order follows from the
    // classes and not from the assignments.
    other->SetField(QStringLiteral("Parent"), QStringLiteral("p"));
    other->SetField(QStringLiteral("Child"), QStringLiteral("c"));
    EXPECT_EQ(other->GetXMLDoc()->GetDocumentElement()->GetXML(false),
              QStringLiteral("<TOrderChild Class=\"OrderChild\"><Child>c</Child><Parent>p</Parent></TOrderChild>"));
}

TEST_F(PlaylistItemTest, TheFixedTimeIsWrittenForFixedTimingsUnlessTimingIsFilteredOut)
{
    struct TRow
    {
        const char* Name;
        TTiming Timing;
        quint32 Filter;
        // Whether a Timing element is expected, as opposed to the Timing value set on the item.
        // Normal timing is not written at all.
        bool Timing_;
        bool FixTime;
    };
    for (const TRow& row : {TRow{"hard", timHard, 0, true, true}, TRow{"soft", timSoft, 0, true, true},
                            TRow{"normal", timNormal, 0, false, false},
                            TRow{"hard, timing filtered", timHard, pidTiming, false, false}}) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylistItem> item = Dummy();
        item->SetTiming(row.Timing);
        // The time is set in all rows, so its absence from the output comes from the timing or the
        // filter and not from an empty value.
        item->SetFixTime(TimeOfDay(6, 30, 0));
        const TRef<ISXMLNode> element = item->SaveAsXML(CreateXMLDoc().Get(), row.Filter);
        // Both lookups below use this one reference. After the second it holds the FixTime node if
        // there is one, which is why its text is read only in that case.
        TRef<ISXMLNode> node;
        EXPECT_EQ(element->TrySelectNode(QStringLiteral("Timing"), node), row.Timing_);
        EXPECT_EQ(element->TrySelectNode(QStringLiteral("FixTime"), node), row.FixTime);
        if (row.FixTime) {
            EXPECT_EQ(node->GetNodeText(), QStringLiteral("06:30:00"));
        }
        const TRef<IPersistentObject> json = item->Save(row.Filter);
        // JSON must follow the same rule as XML, with the same filter.
        EXPECT_EQ(json->HasName(QStringLiteral("FixTime")), row.FixTime);
    }
}

TEST_F(PlaylistItemTest, FiltersLeaveOutTheirGroupsButNeverActionsOrTheFrame)
{
    const TRef<IPlaylistItem> item = FullItem();
    const QString filtered = ElementXML(*item, pidDatabaseLink);
    // Looking for the bare word covers the elements Database and DatabaseID in one check.
    EXPECT_FALSE(filtered.contains(QStringLiteral("Database")));
    EXPECT_TRUE(filtered.contains(QStringLiteral("<Title>")));

    // With every filter bit set, the class ID, both action lists and the frame remain. These have
    // no filter group that could remove them.
    const QString everythingFiltered = ElementXML(*item, 0xFFFFFFFF);
    EXPECT_EQ(everythingFiltered,
              QStringLiteral("<PlaylistItem Class=\"Command\"><StartActions Class=\"FakeActionList\" Name=\"start\"/>"
                             "<StopActions Class=\"FakeActionList\" Name=\"stop\"/><FixTimeFrame>5</FixTimeFrame>"
                             "</PlaylistItem>"));
    // The filtered element is parsed and written again as a document, so both sides of the
    // comparison have the same document form.
    EXPECT_EQ(item->GetFilteredXML(pidDatabaseLink), CreateXMLDocFromXML(filtered)->GetXML(false));
}

TEST_F(PlaylistItemTest, AFailingNestedWriteNamesTheItem)
{
    const TRef<IPlaylistItem> item = Dummy();
    item->SetTitle(QStringLiteral("Jingle 1"));
    // An unnamed list is skipped when writing, so without a name the failure set on the next line
    // might not be reached.
    StartActions(*item).SetName(QStringLiteral("start"));
    StartActions(*item).SetFailSaving(true);
    try {
        ElementXML(*item);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The item adds its summary, here the type Dummy with the title in parentheses, to the
        // message of the nested failure, so a user can tell which of many items could not be
        // written.
        EXPECT_EQ(e.Message(), QStringLiteral("Action list cannot be written (Dummy (Jingle 1))"));
    }
}

TEST_F(PlaylistItemTest, OlderStoredFormsLoad)
{
    struct TRow
    {
        const char* Name;
        // Only the inner elements; the loop below wraps them in a Dummy item before loading.
        QString Children;
        std::function<void(IPlaylistItem&)> Check;
    };
    const QList<TRow> rows = {
        {"several artists", QStringLiteral("<Artist>A</Artist><Artist>B</Artist><Artist>C</Artist>"),
         [](IPlaylistItem& iItem) { EXPECT_EQ(iItem.GetArtist(), QStringLiteral("A, B, C")); }},
        {"fixed time without timing", QStringLiteral("<FixTime>06:30:00</FixTime>"),
         [](IPlaylistItem& iItem) {
             // In XML a fixed time without a Timing element implies hard timing. The next row
             // shows that a stored soft timing is kept.
             EXPECT_EQ(iItem.GetTiming(), timHard);
             EXPECT_EQ(TimeToISO(iItem.GetFixTime()), QStringLiteral("06:30:00"));
         }},
        {"fixed time with soft timing", QStringLiteral("<Timing>Soft</Timing><FixTime>07:00:00</FixTime>"),
         [](IPlaylistItem& iItem) { EXPECT_EQ(iItem.GetTiming(), timSoft); }},
        {"unreadable fixed time", QStringLiteral("<FixTime>soon</FixTime>"),
         [](IPlaylistItem& iItem) {
             // A time that cannot be read does not stop the load. The element still implies hard
             // timing, and the time itself becomes 0.0.
             EXPECT_EQ(iItem.GetTiming(), timHard);
             EXPECT_EQ(iItem.GetFixTime().Value(), 0.0);
         }},
        {"no backtiming option", QStringLiteral("<Options><NoBacktiming/><Linked/></Options>"),
         [](IPlaylistItem& iItem) {
             // The old option turns into a timing value and is gone from the option set, while
             // Linked next to it stays.
             EXPECT_EQ(iItem.GetTiming(), timExcluded);
             EXPECT_EQ(iItem.GetOptions(), TPlaylistItemOptions({pioLinked}));
         }},
        {"soft fixed time option", QStringLiteral("<Options><SoftFixedTime/></Options>"),
         [](IPlaylistItem& iItem) { EXPECT_EQ(iItem.GetTiming(), timSoft); }},
        {"user data",
         QStringLiteral("<UserData><Item><Name>a</Name><Value>1</Value></Item>"
                        "<Item><Name></Name><Value>x</Value></Item></UserData>"),
         [](IPlaylistItem& iItem) {
             // Two entries are stored, but the one with an empty name is dropped.
             EXPECT_EQ(iItem.GetAttributes()->GetCount(), 1);
             EXPECT_EQ(iItem.GetAttributes()->GetValue(QStringLiteral("a")), QStringLiteral("1"));
         }},
        {"embedded picture",
         QStringLiteral("<Picture><Extension>.png</Extension><Data>iVBORw==</Data></Picture>"),
         [](IPlaylistItem& iItem) {
             // No file name is stored, so one is made from the word unknown and the stored
             // extension, and the picture data becomes the icon data.
             EXPECT_EQ(iItem.GetIconFilename(), QStringLiteral("unknown.png"));
             EXPECT_EQ(iItem.GetIconData(), QByteArray("\x89PNG"));
         }},
        {"picture file", QStringLiteral("<Picture><Filename>c:\\logo.jpg</Filename><Data>iVBORw==</Data></Picture>"),
         [](IPlaylistItem& iItem) {
             // Once a file name is stored it wins, and the embedded data beside it is not taken
             // over.
             EXPECT_EQ(iItem.GetIconFilename(), QStringLiteral("c:\\logo.jpg"));
             EXPECT_TRUE(iItem.GetIconData().isEmpty());
         }},
        {"unknown elements", QStringLiteral("<Whatever><Deep/></Whatever><Title>T</Title>"),
         [](IPlaylistItem& iItem) { EXPECT_EQ(iItem.GetTitle(), QStringLiteral("T")); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The loaded item is a temporary that lives until the end of this statement, long enough
        // for the check that runs inside it.
        row.Check(*FromXML(QStringLiteral("<PlaylistItem Class=\"Dummy\">") + row.Children +
                           QStringLiteral("</PlaylistItem>")));
    }
}

TEST_F(PlaylistItemTest, JSONKeepsTheStoredTimingAndTheSoftFrame)
{
    const TRef<IPlaylistItem> item = Dummy();
    item->SetTiming(timSoft);
    item->SetFixTime(TimeOfDay(6, 30, 0));
    item->SetFixTimeFrame(5);
    const TRef<IPersistentObject> json = item->Save(0);
    // The time is stored as text but the frame as a number, so a reader has to ask for each with
    // the matching method.
    EXPECT_EQ(json->FindString(QStringLiteral("FixTime"), QString()), QStringLiteral("06:30:00"));
    EXPECT_EQ(json->FindInteger(QStringLiteral("FixTimeFrame"), 0), 5);

    const TRef<IPlaylistItem> loaded = fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(json.Get());
    EXPECT_EQ(loaded->GetTiming(), timSoft);
    EXPECT_EQ(loaded->GetFixTimeFrame(), 5);
    EXPECT_EQ(TimeToISO(loaded->GetFixTime()), QStringLiteral("06:30:00"));

    // Unlike XML, a fixed time alone leaves the timing as stored.
    json->DeleteValue(QStringLiteral("Timing"));
    // The FixTime value is still in the object, yet the timing falls back to normal. The same
    // content in XML would load as hard.
    EXPECT_EQ(fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(json.Get())->GetTiming(), timNormal);
}

TEST_F(PlaylistItemTest, CopiesKeepTheFixedTime)
{
    const TRef<IPlaylistItem> item = Dummy();
    // The timing stays normal, and for that the stored forms leave out FixTime. A copy made only
    // by saving and loading would lose the time, so Clone and Assign have to carry it over
    // themselves.
    item->SetFixTime(TimeOfDay(6, 30, 0));
    const TRef<IPlaylistItem> clone = QueryForced<IPlaylistItem>(item->Clone());
    EXPECT_EQ(TimeToISO(clone->GetFixTime()), QStringLiteral("06:30:00"));
    const TRef<IPlaylistItem> assigned = Dummy();
    assigned->Assign(item.Get());
    EXPECT_EQ(TimeToISO(assigned->GetFixTime()), QStringLiteral("06:30:00"));
}

// Items make their action lists on first use; one that never used them
// copies and stores as one with empty lists.
TEST_F(PlaylistItemTest, ActionListsOfAnItemThatNeverUsedThemActAsEmpty)
{
    const TRef<IPlaylistItem> withActions = Dummy();
    StartActions(*withActions).SetName(QStringLiteral("start"));
    StopActions(*withActions).SetName(QStringLiteral("stop"));
    const TRef<IPlaylistItem> plain = Dummy();
    // The check runs before anything asks this item for its lists, since such a call would create
    // them.
    EXPECT_FALSE(ElementXML(*plain).contains(QStringLiteral("Actions")));

    const TRef<IPlaylistItem> assigned = Dummy();
    // The target has not made its lists yet, so Assign must create them to take over the names.
    assigned->Assign(withActions.Get());
    EXPECT_EQ(StartActions(*assigned).GetName(), QStringLiteral("start"));
    EXPECT_EQ(StopActions(*assigned).GetName(), QStringLiteral("stop"));
    const TRef<IPlaylistItem> clone = QueryForced<IPlaylistItem>(withActions->Clone());
    // The clone needs lists of its own; with a shared one, a change to the copy would also change
    // the original.
    EXPECT_NE(clone->GetStartActions().Get(), withActions->GetStartActions().Get());
    EXPECT_EQ(StartActions(*clone).GetName(), QStringLiteral("start"));

    // Here the target has filled lists and the source has none. Assign must empty them; skipping
    // the missing lists would leave the old actions in place.
    assigned->Assign(plain.Get());
    EXPECT_TRUE(assigned->GetStartActions()->IsEmpty());
    EXPECT_TRUE(assigned->GetStopActions()->IsEmpty());
    // Loading also starts from an item without lists, so both readers have to create them when the
    // stored form contains actions.
    const TRef<IPlaylistItem> loaded = FromXML(ElementXML(*withActions));
    EXPECT_EQ(StopActions(*loaded).GetName(), QStringLiteral("stop"));
    const TRef<IPlaylistItem> fromJSON = fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(
        QueryForced<IPersistentObject>(withActions->Save(0)).Get());
    EXPECT_EQ(StartActions(*fromJSON).GetName(), QStringLiteral("start"));
}

// ---- setters and change messages ----

TEST_F(PlaylistItemTest, EachSetterPostsExactlyItsChangeBitsAndAnUnchangedValueNothing)
{
    struct TRow
    {
        const char* Name;
        std::function<void(IPlaylistItem&)> Set;
        // The bits of the one message expected. Most setters name a specific group, but the fixed
        // time, the frame and the automix lock announce cAllChanges.
        quint32 Changes;
    };
    const QList<TRow> rows = {
        {"title", [](IPlaylistItem& i) { i.SetTitle(QStringLiteral("x")); }, cdPIItemData},
        {"artist", [](IPlaylistItem& i) { i.SetArtist(QStringLiteral("x")); }, cdPIItemData},
        {"comment", [](IPlaylistItem& i) { i.SetComment(QStringLiteral("x")); }, cdPIComment},
        {"type", [](IPlaylistItem& i) { i.SetItemType(pitMusic); }, cdPIItemType},
        {"duration", [](IPlaylistItem& i) { i.SetDuration(10.0); }, cdPIDuration},
        {"end type", [](IPlaylistItem& i) { i.SetEndType(QStringLiteral("x")); }, cdPIItemData},
        {"colour", [](IPlaylistItem& i) { i.SetColor(0x123456); }, cdPIColor},
        {"database", [](IPlaylistItem& i) { i.SetDatabase(QStringLiteral("x")); }, cdPIItemData},
        {"database ID", [](IPlaylistItem& i) { i.SetDatabaseID(QStringLiteral("x")); }, cdPIItemData},
        {"external ID", [](IPlaylistItem& i) { i.SetExternalID(QStringLiteral("x")); }, cdPIItemData},
        {"options", [](IPlaylistItem& i) { i.SetOptions({pioVBR}); }, cdPIItemData},
        {"customized", [](IPlaylistItem& i) { i.SetCustomized(true); }, cdPIOther},
        {"timing", [](IPlaylistItem& i) { i.SetTiming(timHard); }, cdPIItemData},
        {"fixed time", [](IPlaylistItem& i) { i.SetFixTime(TimeOfDay(1, 0, 0)); }, cAllChanges},
        {"frame", [](IPlaylistItem& i) { i.SetFixTimeFrame(3); }, cAllChanges},
        {"icon file", [](IPlaylistItem& i) { i.SetIconFilename(QStringLiteral("x")); }, cdPIIcon},
        {"icon data", [](IPlaylistItem& i) { i.SetIconData(QByteArray("x")); }, cdPIIcon},
        {"automix lock", [](IPlaylistItem& i) { i.SetAutoMixLocked(true); }, cAllChanges},
        {"attribute", [](IPlaylistItem& i) { i.GetAttributes()->SetValue(QStringLiteral("a"), QStringLiteral("1")); },
         cdPIItemData},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylistItem> item = Dummy();
        // The recorder starts after creation, so messages from setting up the item are not
        // counted.
        const TChangeRecorder changes(fEnvironment.Instance(), *item);
        row.Set(*item);
        // The second call sets the value already there. The single entry expected below thus
        // proves two things: the first call posts once and the repeat posts nothing.
        row.Set(*item);
        EXPECT_EQ(changes.Changes(), QList<quint32>{row.Changes});
    }
}

TEST_F(PlaylistItemTest, TheAttributesKeepTheirItemAlive)
{
    TPostRecorder observer(fEnvironment.Instance().Dispatcher());
    TRef<IStrings> attributes;
    {
        const TRef<IPlaylistItem> item = Dummy();
        item->AddObserver(observer.Handle());
        // When the block ends, the attributes are the only reference left that the test holds to
        // anything of the item.
        attributes = item->GetAttributes();
    }
    // The item is still there to lock, store and announce the change.
    attributes->SetValue(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(attributes->GetValue(QStringLiteral("a")), QStringLiteral("1"));
    const QList<TMessageRec> changes = observer.MessagesOf(MSG_PLAYLISTITEM_CHANGE);
    ASSERT_EQ(changes.size(), 1);
    // The first data value of the message carries the change bits.
    EXPECT_EQ(changes[0].Data.value(0).toUInt(), cdPIItemData);
}

TEST_F(PlaylistItemTest, DurationsAreComparedWithinAMillisecondAndStoredRounded)
{
    const TRef<IPlaylistItem> item = Dummy();
    item->SetDuration(180.0);
    // Attached after the first duration is set, so the list starts empty for the comparisons
    // below.
    const TChangeRecorder changes(fEnvironment.Instance(), *item);
    // The difference of 0.0004 is below a millisecond, so the value counts as unchanged: it is
    // neither stored nor announced.
    item->SetDuration(180.0004);
    EXPECT_EQ(item->GetDuration(), 180.0);
    EXPECT_TRUE(changes.Changes().isEmpty());
    // The difference of 0.0016 is more than a millisecond, so the value is taken, rounded to three
    // decimals as 180.002.
    item->SetDuration(180.0016);
    EXPECT_EQ(item->GetDuration(), 180.002);
    EXPECT_EQ(changes.Changes(), QList<quint32>{cdPIDuration});
}

TEST_F(PlaylistItemTest, NonFiniteNumbersAreIgnored)
{
    const TRef<IPlaylistItem> item = Dummy();
    item->SetDuration(12.5);
    item->SetFixTime(TimeOfDay(6, 0, 0));
    const TChangeRecorder changes(fEnvironment.Instance(), *item);
    // NaN compares unequal even to itself, so a plain test for a changed value would accept it on
    // every call. The setters have to refuse it, and both infinities, before they compare.
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()}) {
        item->SetDuration(value);
        item->SetFixTime(TDateTime(value));
    }
    EXPECT_EQ(item->GetDuration(), 12.5);
    EXPECT_EQ(TimeToISO(item->GetFixTime()), QStringLiteral("06:00:00"));
    EXPECT_TRUE(changes.Changes().isEmpty());
    // A stored NaN could not be read back as a number, so the text is searched as well, in either
    // case of letters.
    EXPECT_FALSE(ElementXML(*item).contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}

// ---- behaviour ----

TEST_F(PlaylistItemTest, SnapshotsAreCreatedOnceUnlessForcedAndRevertedOnce)
{
    const TRef<IPlaylistItem> item = Dummy();
    const TChangeRecorder changes(fEnvironment.Instance(), *item);
    // With no snapshot there is nothing to revert or delete, and both calls must stay silent.
    item->RevertSnapshot();
    item->DeleteSnapshot();
    EXPECT_TRUE(changes.Changes().isEmpty());

    item->CreateSnapshot(false);
    // Without force an existing snapshot is kept, so the second call posts nothing and one message
    // remains.
    item->CreateSnapshot(false);
    EXPECT_TRUE(item->HasSnapshot());
    EXPECT_EQ(changes.Changes(), QList<quint32>{cAllChanges});
    // Force replaces the existing snapshot and announces it again, which makes two messages.
    item->CreateSnapshot(true);
    EXPECT_EQ(changes.Changes().size(), 2);
    // The flag is stored.
    EXPECT_TRUE(FromXML(ElementXML(*item))->HasSnapshot());

    item->RevertSnapshot();
    EXPECT_FALSE(item->HasSnapshot());
    // Reverting ends with cdOwner, unlike creating and deleting, which post cAllChanges. Observers
    // that look at the bits can tell them apart.
    EXPECT_EQ(changes.Changes().last(), cdOwner);
    item->CreateSnapshot(false);
    item->DeleteSnapshot();
    EXPECT_FALSE(item->HasSnapshot());
    EXPECT_EQ(changes.Changes().last(), cAllChanges);
}

TEST_F(PlaylistItemTest, IgnoreWinsOverErrorInTheErrorCheck)
{
    struct TRow
    {
        const char* Name;
        TPlaylistItemOptions Options;
        QString Error;
    };
    for (const TRow& row : {TRow{"none", {}, QString()},
                            TRow{"error", {pioErrorCheckError}, QStringLiteral("Item marked as erroneous in options")},
                            TRow{"ignore", {pioErrorCheckIgnore}, QString()},
                            TRow{"both", {pioErrorCheckIgnore, pioErrorCheckError}, QString()}}) {
        SCOPED_TRACE(row.Name);
        // Run for two kinds, because the rule belongs to the common item and must hold whatever
        // the kind adds.
        for (const QString& classID : {QStringLiteral("Dummy"), QStringLiteral("Command")}) {
            const TRef<IPlaylistItem> item = fEnvironment.Create(classID);
            item->SetOptions(row.Options);
            EXPECT_EQ(item->ErrorCheck(), row.Error);
        }
    }
}

TEST_F(PlaylistItemTest, TraversalCallsTheItemItselfOnlyWhenAsked)
{
    const TRef<IPlaylistItem> item = Dummy();
    QList<IPlaylistItem*> visited;
    // A simple item contains no others, so without itself there is nothing to visit.
    item->Traverse([&](IPlaylistItem* iItem) { visited.append(iItem); }, false);
    EXPECT_TRUE(visited.isEmpty());
    item->Traverse([&](IPlaylistItem* iItem) { visited.append(iItem); }, true);
    EXPECT_EQ(visited, QList<IPlaylistItem*>{item.Get()});

    QStringList calls;
    const TPlaylistItemPath outer{Command()};
    const auto record = [&](const char* iWhen) {
        // The name is captured by value because it is a parameter of the outer lambda and is gone
        // when the inner one runs; the other variables belong to the test and may be captured by
        // reference.
        return [&, iWhen](IPlaylist* iPlaylist, int iIndex, IPlaylistItem* iItem, const TPlaylistItemPath& iPath,
                          int&) {
            EXPECT_EQ(iPlaylist, nullptr);
            // The traversal starts at the item itself and not from a playlist, so there is neither
            // a playlist nor a position: null and -1 are passed. The outer path arrives unchanged,
            // without the item added to it.
            EXPECT_EQ(iIndex, -1);
            EXPECT_EQ(iItem, item.Get());
            EXPECT_EQ(iPath, outer);
            calls.append(QString::fromLatin1(iWhen));
        };
    };
    // For an item without children the two callbacks follow each other directly, first the one
    // before and then the one after.
    item->TraverseEx(record("before"), record("after"), TSetOfByte().set(), true, outer);
    EXPECT_EQ(calls, QStringList({"before", "after"}));
}

TEST_F(PlaylistItemTest, ItemsWithoutAudioRefusePlaybackAndCueOperations)
{
    const TRef<IPlaylistItem> item = Dummy();
    const QString notPlayable = QStringLiteral("Item is not playable");
    const QString notCueable = QStringLiteral("Item is not cueable");
    // Pairs each call with its exact message. Reading is refused just like writing, so callers
    // have to ask IsPlayable or IsCueable first.
    const QList<std::pair<QString, std::function<void()>>> calls = {
        {notPlayable, [&] { item->GetFadeDuration(); }},
        {notPlayable, [&] { item->SetAmplification(1.0); }},
        {notPlayable, [&] { item->SetPadding(1.0); }},
        {notPlayable, [&] { item->BuildSource(apOnAir); }},
        {notCueable, [&] { item->GetCuePosition(ptCueIn); }},
        {notCueable, [&] { item->GetEffectiveCuePositions(); }},
        {notCueable, [&] { item->GetCueData(); }},
        {notCueable, [&] { item->SetTempo(1.0); }},
        {notCueable, [&] { item->GetFadeEnd(); }},
        {notCueable, [&] { item->GetVolumeEnvelope(); }},
        {QStringLiteral("Item does not support auto cue"), [&] { item->AutoSearchPosition(ptCueIn); }},
    };
    for (const auto& [message, call] : calls) {
        SCOPED_TRACE(message.toStdString());
        try {
            call();
            // Reached when a call is accepted; otherwise a missing refusal would go unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    item->SetDuration(30.0);
    // Unlike the cue positions, these lengths have a fallback: without audio they all equal the
    // plain duration of 30.0, with no preroll.
    EXPECT_EQ(item->GetEffectivePlaybackDuration(), 30.0);
    EXPECT_EQ(item->GetEffectiveDisplayEnd(), 30.0);
    EXPECT_EQ(item->GetAudibleDuration(), 30.0);
    EXPECT_EQ(item->GetEffectivePreroll(), 0.0);
    // Reading the padding gives 0.0 although setting it is refused above, so lengths can be added
    // up without checking the kind of item.
    EXPECT_EQ(item->GetPadding(), 0.0);
    // Even the default region passed in, 3, is not in the set, since the item plays in no region.
    EXPECT_TRUE(item->GetRegions(3).none());
    // The summary is the item type followed by the title in parentheses; for a new dummy both
    // happen to be Dummy.
    EXPECT_EQ(item->GetSummary(), QStringLiteral("Dummy (Dummy)"));
    EXPECT_FALSE(item->IsFile());
    // AsFile throws instead of returning null, so IsFile has to be asked first.
    EXPECT_THROW(item->AsFile(), EIntfCastError);
}

TEST_F(PlaylistItemTest, ExpansionNeedsTheOption)
{
    const TRef<IPlaylistItem> item = Dummy();
    bool changed = false;
    item->ExpandVariables(TDateTime::Now(), changed);
    // Without pioDynamicContent the item is not treated as dynamic, and the flag passed by
    // reference must still be false.
    EXPECT_FALSE(changed);
    EXPECT_FALSE(item->IsDynamicContent());
    item->SetOptions({pioDynamicContent});
    EXPECT_TRUE(item->IsDynamicContent());
}

} // namespace
