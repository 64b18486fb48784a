/*
 * Checks how an action picks its remote: by a number that counts only the remotes offering a
 * certain interface. Small remote classes with and without that interface are put into one
 * controller, and an action stores what its lookup returns. The same numbering is then followed
 * through copying the action and through the configuration form, which loads the number into a
 * combo box and saves the selection back.
 */
#include "Remotes/Core/BaseRemoteAction.h"

#include "Remotes/Forms/BaseRemoteActionConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"

namespace {

// Marks the kind that the lookup asks for; it adds no methods. The protected destructor keeps code
// from deleting a remote through this interface.
class ILampRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{2891170D-F24B-40CA-85AD-AF0EAD4E299D}")
protected:
    ~ILampRemote() override = default;
};

// No class here implements this kind, so a search for it comes back empty.
class IMidiLikeRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{E5F31A27-D97F-4334-ACE3-3F8946814F03}")
protected:
    ~IMidiLikeRemote() override = default;
};

// A remote without a kind of its own. It takes up a place in the controller that the numbering has
// to skip.
class TPlainRemote : public TBaseRemote
{
    KV_CLASS(TPlainRemote, TBaseRemote)
public:
    using TBaseRemote::TBaseRemote;
};

KV_DEFINE_CLASS(TPlainRemote, [](TClassInfoBuilder<TPlainRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PlainRemote")));
})

class TLampRemote : public TBaseRemote, public virtual ILampRemote
{
    KV_CLASS(TLampRemote, TBaseRemote)
public:
    using TBaseRemote::TBaseRemote;
};

KV_DEFINE_CLASS(TLampRemote, [](TClassInfoBuilder<TLampRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LampRemote")));
    // Besides the C++ base class, the interface is also entered in the class information here.
    b.Implements<ILampRemote>();
})

// Remembers which remote it found.
class TLampAction : public TBaseRemoteAction
{
    KV_CLASS(TLampAction, TBaseRemoteAction)
public:
    using TBaseRemoteAction::TBaseRemoteAction;
    TRef<ILampRemote> Found;

protected:
    // If the lookup throws, the assignment does not happen and Found keeps the remote of the
    // previous run.
    void DoExecute(int, double) override { Found = FindRemote<ILampRemote>(); }
};

KV_DEFINE_CLASS(TLampAction, [](TClassInfoBuilder<TLampAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LampAction")));
})

class BaseRemoteActionTest : public TRemoteTest
{
protected:
    BaseRemoteActionTest()
    {
        RegisterActionEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
    }
    // Resets the instance's plain pointer while fController still holds the controller.
    ~BaseRemoteActionTest() override { fInstance.SetRemoteController(nullptr); }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
};

TEST_F(BaseRemoteActionTest, TheRemoteIDCountsOnlyTheRemotesOfTheKind)
{
    // The names give the places in the controller, where the plain remote comes first. Among the
    // lamps alone, "second" has ID 0 and "third" has ID 1.
    const TRef<TLampRemote> second = MakeInstanceObject<TLampRemote>(&fInstance);
    const TRef<TLampRemote> third = MakeInstanceObject<TLampRemote>(&fInstance);
    fController->Add(MakeInstanceObject<TPlainRemote>(&fInstance).Get());
    fController->Add(second.Get());
    fController->Add(third.Get());

    const TRef<TLampAction> action = MakeInstanceObject<TLampAction>(&fInstance);
    EXPECT_EQ(action->GetRemoteID(), 0);
    action->Execute(-1, 0);
    EXPECT_EQ(action->Found.Get(), static_cast<ILampRemote*>(second.Get()));
    action->SetRemoteID(1);
    action->Execute(-1, 0);
    EXPECT_EQ(action->Found.Get(), static_cast<ILampRemote*>(third.Get()));

    // Position 2 exists in the controller but not among the two lamps, so ID 2 must fail just like
    // the negative one.
    for (const int id : {2, -1}) {
        action->SetRemoteID(id);
        try {
            action->Execute(-1, 0);
            ADD_FAILURE() << id;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("No such item"));
        }
    }
}

TEST_F(BaseRemoteActionTest, TheRemoteIDIsStoredWithTheAction)
{
    const TRef<TLampAction> action = MakeInstanceObject<TLampAction>(&fInstance);
    action->SetRemoteID(3);
    // A new action starts with ID 0, so the 3 found below can come only from Assign.
    const TRef<TLampAction> copy = MakeInstanceObject<TLampAction>(&fInstance);
    copy->Assign(action.Get());
    EXPECT_EQ(copy->GetRemoteID(), 3);
}

TEST_F(BaseRemoteActionTest, TheFormListsTheRemotesOfTheKindAndStoresTheChoice)
{
    fController->Add(MakeInstanceObject<TPlainRemote>(&fInstance).Get());
    fController->Add(MakeInstanceObject<TLampRemote>(&fInstance).Get());
    fController->Add(MakeInstanceObject<TLampRemote>(&fInstance).Get());
    const TRef<TLampAction> action = MakeInstanceObject<TLampAction>(&fInstance);
    {
        // The plain remote is in the controller too, yet the box gets two entries.
        TBaseRemoteActionConfigForm form(nullptr, nullptr, &fInstance, RemotesOfKind<ILampRemote>());
        ASSERT_EQ(form.RemoteCombo()->count(), 2);
        // Entry texts count from 1 while indexes and IDs count from 0, so index 1 reads "Remote
        // 2".
        EXPECT_EQ(form.RemoteCombo()->itemText(1), QStringLiteral("Remote 2"));
        form.Load(action.Get());
        EXPECT_EQ(form.RemoteCombo()->currentIndex(), 0);
        form.RemoteCombo()->setCurrentIndex(1);
        form.Save(action.Get());
        EXPECT_EQ(action->GetRemoteID(), 1);
        // An ID beyond the two entries leaves the box with no selection. Saving then writes that
        // state as -1, so the 5 does not survive a load and save.
        action->SetRemoteID(5);
        form.Load(action.Get());
        EXPECT_EQ(form.RemoteCombo()->currentIndex(), -1);
        form.Save(action.Get());
        EXPECT_EQ(action->GetRemoteID(), -1);
    }
    // With no remote of the kind, the form still offers one entry, which stands for ID 0. The
    // action is set back to 0 first, as it holds -1 from the steps above.
    TBaseRemoteActionConfigForm none(nullptr, nullptr, &fInstance, RemotesOfKind<IMidiLikeRemote>());
    ASSERT_EQ(none.RemoteCombo()->count(), 1);
    EXPECT_EQ(none.RemoteCombo()->itemText(0), QStringLiteral("Default remote"));
    action->SetRemoteID(0);
    none.Load(action.Get());
    none.Save(action.Get());
    EXPECT_EQ(action->GetRemoteID(), 0);
}

} // namespace
