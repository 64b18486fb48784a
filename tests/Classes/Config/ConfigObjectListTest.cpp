/*
 * Checks how a list of configurable objects switches its items, saves them as sections, builds
 * them again and chooses the prefix of its section names. The item class counts its own switches,
 * and the three list classes differ in the attributes they declare. The fixture registers the item
 * class with the factory under the item interface, which lets a list create items from the Type
 * line of a section. The tests then compare counters, sections and log entries.
 */
#include "Classes/Config/ConfigObjectList.h"

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/ListTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class ITestRemote : public virtual IConfigObject
{
    KV_INTERFACE_ID("{9F2C5E70-1A4B-4D83-A6E9-7B0D3C8F2E15}")
protected:
    ~ITestRemote() override = default;
};

// Counts how often it was started and stopped.
class TTestRemote final : public TConfigObject, public virtual ITestRemote
{
    KV_CLASS(TTestRemote, TConfigObject)

public:
    using TConfigObject::TConfigObject;

    QString Host() const { return LockedRead(fHost); }
    void SetHost(const QString& iValue) { LockedWrite(fHost, iValue); }

    // The hooks below raise these counters. They tell one start from two, which the active state
    // alone could not show.
    std::atomic<int> TurnOns{0};
    std::atomic<int> TurnOffs{0};

protected:
    void DoTurnOn() override { ++TurnOns; }
    void DoTurnOff() override { ++TurnOffs; }

private:
    QString fHost;
};

KV_DEFINE_CLASS(TTestRemote, [](TClassInfoBuilder<TTestRemote>& b) {
    // A saved section names its class by this ID, as in Type=TestRemote, and loading looks the
    // class up by the same text.
    b.Attribute(ClassIDAttribute(QStringLiteral("TestRemote")));
    b.Field("fHost", &TTestRemote::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
})

class TTestRemoteList : public TConfigObjectList
{
    KV_CLASS(TTestRemoteList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;
};

KV_DEFINE_CLASS(TTestRemoteList, [](TClassInfoBuilder<TTestRemoteList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Remotes")));
    // Ties the list to the interface under which the fixture registers the item class.
    b.Attribute(ItemGUIDAttribute(ITestRemote::InterfaceID()));
})

class TMiscList final : public TTestRemoteList
{
    KV_CLASS(TMiscList, TTestRemoteList)

public:
    using TTestRemoteList::TTestRemoteList;
};

KV_DEFINE_CLASS(TMiscList, [](TClassInfoBuilder<TMiscList>& b) {
    // Misc does not end in s as Remotes does, and the last test expects the prefix Item for it
    // rather than a shortened name.
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Misc")));
})

class TDeviceList final : public TTestRemoteList
{
    KV_CLASS(TDeviceList, TTestRemoteList)

public:
    using TTestRemoteList::TTestRemoteList;
};

KV_DEFINE_CLASS(TDeviceList, [](TClassInfoBuilder<TDeviceList>& b) {
    b.Attribute(SectionPrefixAttribute(QStringLiteral("Device")));
})

class ConfigObjectListTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        ListTestBase::SetUp();
        // fFactory is inherited, so the base setup has to run first. SetConfig depends on this
        // registration to turn sections into TTestRemote objects.
        fFactory->RegisterClass(ITestRemote::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TTestRemote>()), 0);
    }

    TRef<TTestRemote> NewRemote(const QString& iHost)
    {
        TRef<TTestRemote> remote = MakeInstanceObject<TTestRemote>(&fInstance);
        remote->SetHost(iHost);
        return remote;
    }

    static TTestRemote& RemoteAt(const TConfigObjectList& iList, int iIndex)
    {
        // The cast is unchecked, so the list must hold a TTestRemote at this index. The reference
        // does not keep the item alive; the list has to.
        return *static_cast<TTestRemote*>(iList.GetItem(iIndex)->GetImplementor());
    }
};

TEST_F(ConfigObjectListTest, TheListSwitchesItsItemsTogether)
{
    // With true the list drives its items; the list made further down without it is passive.
    const auto list = MakeInstanceObject<TTestRemoteList>(&fInstance, true);
    const TRef<TTestRemote> first = NewRemote(QStringLiteral("a"));
    list->Add(first.Get());
    EXPECT_FALSE(first->GetActive());
    list->SetActive(true);
    // Repeating the call must not start the item again, hence one turn-on and not two.
    list->SetActive(true);
    EXPECT_EQ(first->TurnOns, 1);

    // Items joining an active list start at once and stop before they leave.
    const TRef<TTestRemote> second = NewRemote(QStringLiteral("b"));
    list->Add(second.Get());
    EXPECT_TRUE(second->GetActive());
    EXPECT_EQ(second->TurnOns, 1);
    // The local reference keeps the removed item alive, so its state and counters can still be
    // read.
    list->Delete(1);
    EXPECT_FALSE(second->GetActive());
    EXPECT_EQ(second->TurnOffs, 1);
    list->SetActive(false);
    EXPECT_EQ(first->TurnOffs, 1);

    // A passive list switches what it holds when told, but not on adding.
    const auto passive = MakeInstanceObject<TTestRemoteList>(&fInstance);
    passive->Add(first.Get());
    passive->SetActive(true);
    EXPECT_TRUE(first->GetActive());
    passive->Add(second.Get());
    EXPECT_FALSE(second->GetActive());
    // Joining the passive list has not taken the item away from its first owner.
    EXPECT_EQ(first->GetOwner(), static_cast<IInterface*>(list.Get()));
    // An empty list made from a driving one is itself passive.
    EXPECT_TRUE(QueryForced<TConfigObjectList>(list->CreateEmpty())->IsPassive());
}

TEST_F(ConfigObjectListTest, SectionsRoundTripAndAnUnknownTypeIsLoggedAndLeftOut)
{
    const auto list = MakeInstanceObject<TTestRemoteList>(&fInstance, true);
    list->Add(NewRemote(QStringLiteral("a")).Get());
    list->Add(NewRemote(QStringLiteral("b")).Get());
    const TRef<IConfigValuesList> config = list->GetConfig();
    ASSERT_EQ(config->GetCount(), 2);
    EXPECT_EQ(config->Get(0)->GetItem(0), QStringLiteral("Type=TestRemote"));
    EXPECT_EQ(config->Get(1)->ReadString(QStringLiteral("Host"), QString()), QStringLiteral("b"));

    // The unknown type goes between the two good sections, so finding both a and b afterwards
    // proves that loading continues past the failure.
    config->Insert(1, MakeRef<TConfigStringList>(QStringList{QStringLiteral("Type=Nope"), QStringLiteral("Host=x")}));
    const auto loaded = MakeInstanceObject<TTestRemoteList>(&fInstance, true);
    // Activated before loading, so the items built from the sections have to start as they join.
    loaded->SetActive(true);
    loaded->SetConfig(config.Get());
    ASSERT_EQ(loaded->GetCount(), 2);
    EXPECT_EQ(RemoteAt(*loaded, 0).Host(), QStringLiteral("a"));
    EXPECT_EQ(RemoteAt(*loaded, 1).Host(), QStringLiteral("b"));
    EXPECT_TRUE(RemoteAt(*loaded, 1).GetActive());
    const QList<TFakeLogEntry> logged = fInstance.SystemLog().Entries();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].Category, lcError);
    EXPECT_EQ(logged[0].Message, QStringLiteral("Error creating object Nope: Invalid class ID: Nope"));
}

TEST_F(ConfigObjectListTest, TheSectionPrefixComesFromTheElementNameUnlessDeclared)
{
    EXPECT_EQ(MakeInstanceObject<TTestRemoteList>(&fInstance)->GetSectionPrefix(), QStringLiteral("Remote"));
    EXPECT_EQ(MakeInstanceObject<TMiscList>(&fInstance)->GetSectionPrefix(), QStringLiteral("Item"));
    // The declared prefix Device takes effect here, while the other two classes get theirs from
    // the node name.
    EXPECT_EQ(MakeInstanceObject<TDeviceList>(&fInstance)->GetSectionPrefix(), QStringLiteral("Device"));
}

} // namespace
