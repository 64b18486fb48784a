#include "Actions/BaseAction.h"

#include "Actions/ActionTestSupport.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <functional>

namespace {

using BaseActionTest = ActionTestBase;

TEST_F(BaseActionTest, FailedAttemptsAreRetriedAndLoggedUntilTheLastOne)
{
    struct TRow
    {
        const char* Name;
        qint32 FailCount;
        qint32 RetryCount;
        qint32 RetryDelay;
        bool FailForeign;
        int Attempts;
        int LoggedRetries;
        std::function<void(TTestAction&)> Run;
    };
    const auto raises = [](TTestAction& iAction) { EXPECT_THROW(iAction.Execute(0, 0), EMessage); };
    const auto succeeds = [](TTestAction& iAction) { EXPECT_NO_THROW(iAction.Execute(0, 0)); };
    const QList<TRow> rows{
        {"always failing, two retries", -1, 2, 0, false, 3, 2, raises},
        {"failing once, two retries", 1, 2, 0, false, 2, 1, succeeds},
        {"failing, no retries", -1, 0, 0, false, 1, 0, raises},
        {"foreign failures are not retried", -1, 2, 0, true, 1, 0,
         [](TTestAction& iAction) { EXPECT_THROW(iAction.Execute(0, 0), std::runtime_error); }},
        {"a negative delay ends the retries with a range error", -1, 2, -1, false, 1, 1,
         [](TTestAction& iAction) { EXPECT_THROW(iAction.Execute(0, 0), EArgumentOutOfRangeException); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Journal().Clear();
        const qsizetype logged = fInstance.SystemLog().Entries().size();
        const TRef<TTestAction> action = NewAction(QStringLiteral("A"), row.FailCount);
        action->SetField(QStringLiteral("RetryCount"), row.RetryCount);
        action->SetField(QStringLiteral("RetryDelay"), row.RetryDelay);
        action->SetFailForeign(row.FailForeign);
        row.Run(*action);
        EXPECT_EQ(Journal().Names().size(), row.Attempts);
        EXPECT_EQ(LoggedMessages(logged),
                  QStringList(row.LoggedRetries, QStringLiteral("Error executing action Test action (A): A failed")));
    }
}

TEST_F(BaseActionTest, StoredFormsHoldOnlyFieldsThatDifferFromTheirDefaults)
{
    const TRef<TTestAction> plain = NewAction(QString());
    EXPECT_EQ(plain->GetXML(false), QStringLiteral("<Action Class=\"TestAction\"/>"));
    EXPECT_EQ(plain->Save(0)->AsJSon(false, true), QStringLiteral("{\"Class\":\"TestAction\"}"));
    EXPECT_EQ(plain->GetPlaylist(), -1);

    const TRef<TTestAction> full = NewAction(QStringLiteral("A"));
    full->SetTitle(QStringLiteral("Morning"));
    full->SetTimeOffset(-30);
    full->SetPlaylist(2);
    full->SetOptions({aoUseVariables, aoIgnoreErrors});
    full->SetField(QStringLiteral("RetryCount"), 1);
    full->SetField(QStringLiteral("RetryDelay"), 5);
    EXPECT_EQ(full->GetXML(false),
              QStringLiteral("<Action Class=\"TestAction\"><Title>Morning</Title><TimeOffset>-30</TimeOffset>"
                             "<Playlist>2</Playlist><Options><Option Name=\"UseVariables\" Value=\"on\"/>"
                             "<Option Name=\"IgnoreErrors\" Value=\"on\"/></Options><RetryCount>1</RetryCount>"
                             "<RetryDelay>5</RetryDelay><Name>A</Name></Action>"));
    EXPECT_EQ(full->Save(0)->AsJSon(false, true),
              QStringLiteral("{\"Title\":\"Morning\",\"TimeOffset\":-30.0,\"Playlist\":2.0,"
                             "\"Options\":[\"UseVariables\",\"IgnoreErrors\"],\"RetryCount\":1.0,\"RetryDelay\":5.0,"
                             "\"Name\":\"A\",\"Class\":\"TestAction\"}"));

    const TRef<IAction> copy = full->CloneAsAction();
    EXPECT_EQ(copy->GetXML(false), full->GetXML(false));
    copy->SetTitle(QStringLiteral("Evening"));
    EXPECT_EQ(full->GetTitle(), QStringLiteral("Morning"));

    const TRef<TTestAction> fromXML = NewAction(QString());
    fromXML->LoadFromXML(full->GetXMLDoc()->GetDocumentElement().Get());
    EXPECT_EQ(fromXML->GetOptions(), (TActionOptions{aoUseVariables, aoIgnoreErrors}));
    EXPECT_EQ(fromXML->GetPlaylist(), 2);
    const TRef<TTestAction> fromJSON = NewAction(QString());
    fromJSON->Load(JSONToPersistentStorage(full->Save(0)->AsJSon(false, true)).Get());
    EXPECT_EQ(fromJSON->GetXML(false), full->GetXML(false));
}

TEST_F(BaseActionTest, OptionsHaveTheirKeysAndCaptions)
{
    EXPECT_EQ(TEnum<TActionOption>::ToKey(aoIgnoreErrors), QStringLiteral("IgnoreErrors"));
    EXPECT_EQ(TEnum<TActionOption>::ToCaption(aoConfirmationDialog),
              QStringLiteral("Show confirmation dialog when run manually"));
}

TEST_F(BaseActionTest, TheTargetIsTheActionsPlaylistOrTheDefaultOne)
{
    const TRef<TTestAction> action = NewAction(QStringLiteral("A"));
    try {
        action->GetTargetPlaybackControl(0);
        ADD_FAILURE() << "no exception without a playout";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Engine not found"));
    }

    const TRef<TFakePlayoutEngine> engine = MakeRef<TFakePlayoutEngine>(2);
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(MakeInstanceObject<TFakePlayoutModule>(&fInstance, engine).Get());
    fInstance.SetModules(modules.Get());

    EXPECT_EQ(action->GetTargetPlaybackControl(1).Get(), engine->GetPlaybackControl(1).Get());
    action->SetPlaylist(0);
    EXPECT_EQ(action->GetTargetPlaybackControl(1).Get(), engine->GetPlaybackControl(0).Get());
    action->SetPlaylist(3);
    try {
        action->GetTargetPlaybackControl(0);
        ADD_FAILURE() << "no exception for a missing playlist";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid playlist 3"));
    }
    action->SetPlaylist(-2);
    EXPECT_THROW(action->GetTargetPlaybackControl(0), EListError);
    fInstance.SetModules(nullptr);
}

TEST_F(BaseActionTest, VariablesAreExpandedWhenUsedOrForcedAtTheOffsetTime)
{
    // 10:00:00 on the instance's clock.
    fInstance.SetNow(TDateTime(46023.0 + 10.0 / 24.0));
    const TRef<TTestAction> action = NewAction(QStringLiteral("A"));
    action->SetTimeOffset(60);
    const QString text = QStringLiteral("at %h:%m:%s");
    EXPECT_EQ(action->ExpandVariables(text, 30, false), text);
    EXPECT_EQ(action->ExpandVariables(text, 30, true), QStringLiteral("at 10:01:30"));
    action->SetOptions({aoUseVariables});
    EXPECT_EQ(action->ExpandVariables(text, -120, false), QStringLiteral("at 09:59:00"));
}

TEST_F(BaseActionTest, ExecuteAsyncRunsACopyOnAThreadOfItsOwn)
{
    const TRef<TTestAction> action = NewAction(QStringLiteral("A"));
    action->ExecuteAsync(0, 0);
    ASSERT_TRUE(Journal().WaitForAttempts(1));
    const TAttempt attempt = Journal().Attempts().first();
    EXPECT_EQ(attempt.Name, QStringLiteral("A"));
    EXPECT_NE(attempt.Thread, std::this_thread::get_id());
    // "ActionList ExecuteAsync" as the OS keeps it (15 characters).
    EXPECT_EQ(attempt.ThreadName, QStringLiteral("AL ExecuteAsync"));
    EXPECT_TRUE(Journal().WaitForLiveActions(1));
}

} // namespace
