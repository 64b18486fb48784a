#include "Actions/ActionListAction.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/DummyAction.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

namespace {

class ActionListActionTest : public ActionTestBase
{
protected:
    template <class T = TActionListAction>
    TRef<T> NewContainer(const QList<TRef<TTestAction>>& iInner)
    {
        const TRef<T> container = MakeInstanceObject<T>(&fInstance);
        for (const TRef<TTestAction>& action : iInner)
            container->GetActionList()->Add(static_cast<IAction*>(action.Get()));
        return container;
    }
    TRef<IActionList> NewList(const QList<IAction*>& iActions)
    {
        const TRef<IActionList> list = fFactory->CreateActionList();
        for (IAction* action : iActions)
            list->Add(action);
        return list;
    }
};

TEST_F(ActionListActionTest, ANestedFailureStaysInTheNestedList)
{
    const TRef<TActionListAction> container =
        NewContainer({NewAction(QStringLiteral("inner A"), -1), NewAction(QStringLiteral("inner B"))});
    const TRef<TTestEmergencyAction> emergency = NewAction<TTestEmergencyAction>(QStringLiteral("E"));
    NewList({container.Get(), NewAction(QStringLiteral("C")).Get(), emergency.Get()})->Execute(0, 0);
    // The nested list skips B after A's failure; the outer one goes on as if nothing failed.
    EXPECT_EQ(Journal().Names(), (QStringList{"inner A", "C"}));
}

TEST_F(ActionListActionTest, EmergencyActionsRunTheirListOnlyAfterAFailure)
{
    const TRef<TEmergencyActionListAction> emergency = NewContainer<TEmergencyActionListAction>(
        {NewAction(QStringLiteral("E1")), NewAction(QStringLiteral("E2"))});
    EXPECT_TRUE(Supports<IEmergencyAction>(static_cast<IAction*>(emergency.Get())));

    NewList({NewAction(QStringLiteral("A"), -1).Get(), emergency.Get()})->Execute(0, 0);
    EXPECT_EQ(Journal().Names(), (QStringList{"A", "E1", "E2"}));

    Journal().Clear();
    NewList({NewAction(QStringLiteral("A")).Get(), emergency.Get()})->Execute(0, 0);
    EXPECT_EQ(Journal().Names(), QStringList{"A"});
}

TEST_F(ActionListActionTest, TheNestedListRunsAtTheSumOfTheOffsetsForTheCallersPlaylist)
{
    const TRef<TActionListAction> container = NewContainer({NewAction(QStringLiteral("inner"))});
    container->SetTimeOffset(60);
    container->SetPlaylist(5);
    NewList({container.Get()})->Execute(2, 30);
    const QList<TAttempt> attempts = Journal().Attempts();
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts.at(0).TimeOffset, 90);
    EXPECT_EQ(attempts.at(0).DefaultPlaylist, 2);
}

TEST_F(ActionListActionTest, StoredFormsLeaveAnEmptyNestedListOut)
{
    const TRef<TActionListAction> empty = NewContainer({});
    EXPECT_EQ(empty->GetXML(false), QStringLiteral("<Action Class=\"ActionContainer\"/>"));
    empty->Execute(0, 0);
    EXPECT_TRUE(Journal().Names().isEmpty());

    const TRef<TActionListAction> container = NewContainer({NewAction(QStringLiteral("A"))});
    const QString xml = QStringLiteral("<Action Class=\"ActionContainer\"><Actions Class=\"TActionList\">"
                                       "<Action Class=\"TestAction\"><Name>A</Name></Action></Actions></Action>");
    EXPECT_EQ(container->GetXML(false), xml);
    EXPECT_EQ(container->Save(0)->AsJSon(false, true),
              QStringLiteral("{\"Actions\":{\"Items\":[{\"Name\":\"A\",\"Class\":\"TestAction\"}],"
                             "\"Class\":\"TActionList\"},\"Class\":\"ActionContainer\"}"));

    // A copy has a list of its own.
    const TRef<IAction> copy = container->CloneAsAction();
    container->GetActionList()->Clear();
    EXPECT_EQ(copy->GetXML(false), xml);
    const TRef<IActionList> loaded = fFactory->CreateActionList();
    loaded->LoadFromXML(fFactory->CreateXMLDocumentFromString(QStringLiteral("<ActionList>") + xml +
                                                              QStringLiteral("</ActionList>"))
                            ->GetDocumentElement()
                            .Get());
    EXPECT_EQ(loaded->GetItem(0)->GetXML(false), xml);
}

TEST_F(ActionListActionTest, KindsHaveTheirCaptionsAndLoadByClass)
{
    const struct
    {
        QString ClassID;
        QString Caption;
    } rows[] = {
        {QStringLiteral("ExecuteCommand"), QStringLiteral("Execute command ()")},
        {QStringLiteral("ActionContainer"), QStringLiteral("Work an action list")},
        {QStringLiteral("EmergencyActionContainer"), QStringLiteral("Emergency actions")},
        {QStringLiteral("DummyAction"), QStringLiteral("No action")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ClassID.toStdString());
        const TRef<IAction> action =
            QueryForced<IAction>(fFactory->CreateObjectByClassID(IAction::InterfaceID(), row.ClassID));
        EXPECT_EQ(action->GetCaption(), row.Caption);
        EXPECT_EQ(action->GetXML(false), QStringLiteral("<Action Class=\"%1\"/>").arg(row.ClassID));
    }
    const TRef<TDummyAction> dummy = MakeInstanceObject<TDummyAction>(&fInstance);
    dummy->Execute(0, 0);
    EXPECT_TRUE(Supports<IDummyAction>(static_cast<IAction*>(dummy.Get())));
}

} // namespace
