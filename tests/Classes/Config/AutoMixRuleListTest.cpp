/*
 * Tests the list of automatic mix rules, and the two functions that gather rules and standard
 * attributes from the instance and its databases. Test rules write their names to a shared journal
 * when they are tried, so a test can check which rules ran and in what order, not just the result.
 * The journal is global and is emptied before each test. Fake databases supply the lists to be
 * combined with the instance's own.
 */
#include "Classes/Config/AutoMixRuleList.h"

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/ListTestSupport.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/Exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The rules' tries, by name, in order.
QStringList gJournal;

// A rule that applies or not as its fields say and notes each try. Its
// fields are persisted so that copies of the rule behave alike.
class TTestAutoMixRule final : public TConfigObject, public virtual IAutoMixRule
{
    KV_CLASS(TTestAutoMixRule, TConfigObject)

public:
    using TConfigObject::TConfigObject;

    // The item types are left empty and the setters ignore their argument, since these tests run
    // the list with null items and decide the outcome through fApplies alone.
    TPlaylistItemTypes GetItem1Types() const override { return {}; }
    void SetItem1Types(TPlaylistItemTypes) override {}
    TPlaylistItemTypes GetItem2Types() const override { return {}; }
    void SetItem2Types(TPlaylistItemTypes) override {}
    // The name is noted before the answer is given, so rules that do not apply appear in the
    // journal as well.
    bool Execute(IPlaylistItem*, IPlaylistItem*) override
    {
        gJournal.append(LockedRead(fName));
        return LockedRead(fApplies);
    }
    void Set(const QString& iName, bool iApplies)
    {
        LockedWrite(fName, iName, 1);
        LockedWrite(fApplies, iApplies, 1);
    }

private:
    QString fName;
    bool fApplies = false;
};

// The persistent attributes give each field its key and its default. A copy that lost them would
// have an empty name and would never apply, and the journal would then show empty strings.
KV_DEFINE_CLASS(TTestAutoMixRule, [](TClassInfoBuilder<TTestAutoMixRule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestAutoMixRule")));
    b.Field("fName", &TTestAutoMixRule::fName, PersistentStringAttribute(QStringLiteral("Name"), QString()));
    b.Field("fApplies", &TTestAutoMixRule::fApplies, PersistentBooleanAttribute(QStringLiteral("Applies"), false));
})

class AutoMixRuleListTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        ListTestBase::SetUp();
        gJournal.clear();
    }

    // iEnabled and iApplies are independent: a disabled rule that would apply shows that the list
    // does not even try it.
    TRef<TTestAutoMixRule> NewRule(const QString& iName, bool iApplies, bool iEnabled = true)
    {
        TRef<TTestAutoMixRule> rule = MakeInstanceObject<TTestAutoMixRule>(&fInstance);
        rule->Set(iName, iApplies);
        rule->SetEnabled(iEnabled);
        return rule;
    }

    TRef<TAutoMixRuleList> NewList(std::initializer_list<TRef<TTestAutoMixRule>> iRules)
    {
        TRef<TAutoMixRuleList> list = MakeInstanceObject<TAutoMixRuleList>(&fInstance);
        for (const TRef<TTestAutoMixRule>& rule : iRules)
            list->Add(rule.Get());
        return list;
    }

    TRef<TStandardAttributeList> NewAttributes(const QStringList& iNames)
    {
        TRef<TStandardAttributeList> list = MakeInstanceObject<TStandardAttributeList>(&fInstance, true);
        for (const QString& name : iNames) {
            TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fInstance);
            attribute->SetName(name);
            list->Add(attribute.Get());
        }
        return list;
    }

    // Keeps the order of the list, so comparing the result checks the order of a merge as well as
    // its content.
    static QStringList Names(const IStandardAttributeList* iList)
    {
        QStringList result;
        for (int index = 0; index < iList->GetCount(); ++index)
            result.append(iList->GetItem(index)->GetName());
        return result;
    }

};

TEST_F(AutoMixRuleListTest, TheFirstEnabledRuleThatAppliesDecides)
{
    // "disabled" would apply but is passed over, "no" is tried and declines, "yes" applies and
    // ends the search, and "late" is not reached. The journal is therefore "no", "yes".
    const TRef<TAutoMixRuleList> list =
        NewList({NewRule("disabled", true, false), NewRule("no", false), NewRule("yes", true), NewRule("late", true)});

    EXPECT_TRUE(list->Execute(nullptr, nullptr));
    EXPECT_EQ(gJournal, (QStringList{"no", "yes"}));

    gJournal.clear();
    EXPECT_FALSE(NewList({NewRule("no", false)})->Execute(nullptr, nullptr));
    EXPECT_FALSE(NewList({})->Execute(nullptr, nullptr));
    EXPECT_FALSE(NewList({NewRule("off", true, false), NewRule("off too", true, false)})->Execute(nullptr, nullptr));
    // The journal covers all three calls above: only "no" was tried. An empty list and a list of
    // disabled rules both answer false without trying a rule.
    EXPECT_EQ(gJournal, QStringList{"no"});
}

TEST_F(AutoMixRuleListTest, OnlyAutoMixRulesJoinTheList)
{
    const TRef<TAutoMixRuleList> list = NewList({});
    const TRef<TConfigObject> other = MakeInstanceObject<TConfigObject>(&fInstance);
    // A plain config object lacks the rule interface. The cast fails before anything is inserted,
    // so the count stays at 0.
    EXPECT_THROW(list->Add(other.Get()), EIntfCastError);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetSectionPrefix(), QStringLiteral("Rule"));
}

TEST_F(AutoMixRuleListTest, AllRulesAreTheInstancesFollowedByEachDatabasesInListOrder)
{
    // No rule in this test applies, so that Execute runs through the whole combined list and the
    // journal shows its full order.
    const TRef<TAutoMixRuleList> own = NewList({NewRule("own", false)});
    const TRef<TFakeDatabase> first = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("a"), TDatabaseCapabilities{});
    // Gets no rules at all: such a database must add nothing and must not stop the ones after it
    // from being read.
    const TRef<TFakeDatabase> without = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("b"), TDatabaseCapabilities{});
    const TRef<TFakeDatabase> second = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("c"), TDatabaseCapabilities{});
    first->SetAutoMixRules(NewList({NewRule("a1", false), NewRule("a2", false)}));
    second->SetAutoMixRules(NewList({NewRule("c1", false)}));
    TFakeDatabaseList databases;
    databases.Add(first);
    databases.Add(without);
    databases.Add(second);
    fInstance.SetAutoMixRules(own.Get());
    fInstance.SetDatabases(&databases);

    const TRef<IAutoMixRuleList> all = GetAllAutoMixRules(&fInstance);
    EXPECT_FALSE(all->Execute(nullptr, nullptr));
    EXPECT_EQ(gJournal, (QStringList{"own", "a1", "a2", "c1"}));
    EXPECT_EQ(own->GetCount(), 1) << "the instance's own list is not changed";

    // The database list is a local object passed by address, so the instance has to let go of it
    // before the test ends. With neither source set, the result is an empty list and not null.
    fInstance.SetDatabases(nullptr);
    fInstance.SetAutoMixRules(nullptr);
    EXPECT_EQ(GetAllAutoMixRules(&fInstance)->GetCount(), 0);
}

TEST_F(AutoMixRuleListTest, AllStandardAttributesMergeEachDatabasesNewNames)
{
    const TRef<TStandardAttributeList> own = NewAttributes({"Mood", "Tempo"});
    const TRef<TFakeDatabase> first = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("a"), TDatabaseCapabilities{});
    const TRef<TFakeDatabase> second = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("b"), TDatabaseCapabilities{});
    first->SetStandardAttributes(NewAttributes({"Tempo", "Era"}));
    second->SetStandardAttributes(NewAttributes({"Era", "Label"}));
    TFakeDatabaseList databases;
    databases.Add(first);
    databases.Add(second);
    fInstance.SetStandardAttributes(own.Get());
    fInstance.SetDatabases(&databases);

    const TRef<IStandardAttributeList> all = GetAllStandardAttributes(&fInstance);
    // The instance's names come first, then each database adds those not yet present: the first
    // brings Era, as Tempo is known, and the second brings Label, as Era is known by then. Six
    // names become four.
    EXPECT_EQ(Names(all.Get()), (QStringList{"Mood", "Tempo", "Era", "Label"}));
    EXPECT_EQ(Names(own.Get()), (QStringList{"Mood", "Tempo"}));

    fInstance.SetDatabases(nullptr);
    fInstance.SetStandardAttributes(nullptr);
}

} // namespace
