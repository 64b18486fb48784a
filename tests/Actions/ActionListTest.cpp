#include "Actions/ActionList.h"

#include "Actions/ActionTestSupport.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// An object holding an action list in a field, as events and items do.
class TActionHolder final : public TSerializableObject
{
    KV_CLASS(TActionHolder, TSerializableObject)

public:
    explicit TActionHolder(IInstanceData* iInstance)
        : TSerializableObject(iInstance)
        , fActions(iInstance->GetFactory()->CreateActionList())
    {
    }

    IActionList& Actions() const { return *fActions; }

private:
    ~TActionHolder() override = default;

    TRef<IActionList> fActions;
};

KV_DEFINE_CLASS(TActionHolder, [](TClassInfoBuilder<TActionHolder>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Holder")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Field("fActions", &TActionHolder::fActions,
            PersistentSerializableAttribute(QStringLiteral("Actions"), 0, cAllChanges, true));
})

class ActionListTest : public ActionTestBase
{
protected:
    TRef<IActionList> NewList(const QList<TRef<TTestAction>>& iActions)
    {
        const TRef<IActionList> list = fFactory->CreateActionList();
        for (const TRef<TTestAction>& action : iActions)
            list->Add(static_cast<IAction*>(action.Get()));
        return list;
    }
    TRef<IActionList> ListFromXML(const QString& iXML)
    {
        const TRef<IActionList> list = fFactory->CreateActionList();
        list->LoadFromXML(fFactory->CreateXMLDocumentFromString(iXML)->GetDocumentElement().Get());
        return list;
    }
};

TEST_F(ActionListTest, EmergencyActionsRunOnlyAfterAFailureThatIsNotIgnored)
{
    struct TRow
    {
        const char* Name;
        std::function<QList<TRef<TTestAction>>()> Actions;
        QStringList Run;
        int LoggedFailures;
    };
    const auto failing = [this](const QString& iName, bool iIgnored) {
        const TRef<TTestAction> action = NewAction(iName, -1);
        if (iIgnored)
            action->SetOptions({aoIgnoreErrors});
        return action;
    };
    const QList<TRow> rows{
        {"a failure switches to the emergency actions",
         [&] {
             return QList<TRef<TTestAction>>{failing(QStringLiteral("A"), false), NewAction(QStringLiteral("B")),
                                             NewAction<TTestEmergencyAction>(QStringLiteral("E")),
                                             NewAction(QStringLiteral("C"))};
         },
         {"A", "E"}, 1},
        {"an ignored failure does not",
         [&] {
             return QList<TRef<TTestAction>>{failing(QStringLiteral("A"), true), NewAction(QStringLiteral("B")),
                                             NewAction<TTestEmergencyAction>(QStringLiteral("E")),
                                             NewAction(QStringLiteral("C"))};
         },
         {"A", "B", "C"}, 1},
        {"without a failure no emergency action runs",
         [&] {
             return QList<TRef<TTestAction>>{NewAction<TTestEmergencyAction>(QStringLiteral("E")),
                                             NewAction(QStringLiteral("A")), NewAction(QStringLiteral("B"))};
         },
         {"A", "B"}, 0},
        {"a failing emergency action keeps the emergency running",
         [&] {
             return QList<TRef<TTestAction>>{failing(QStringLiteral("A"), false),
                                             NewAction<TTestEmergencyAction>(QStringLiteral("E1"), -1),
                                             NewAction(QStringLiteral("B")),
                                             NewAction<TTestEmergencyAction>(QStringLiteral("E2"))};
         },
         {"A", "E1", "E2"}, 2},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Journal().Clear();
        const qsizetype logged = fInstance.SystemLog().Entries().size();
        const TRef<IActionList> list = NewList(row.Actions());
        EXPECT_NO_THROW(list->Execute(0, 0));
        EXPECT_EQ(Journal().Names(), row.Run);
        EXPECT_EQ(LoggedMessages(logged).size(), row.LoggedFailures);
    }
}

TEST_F(ActionListTest, RetriedFailuresAreLoggedByTheActionAndTheLastOneByTheList)
{
    const TRef<TTestAction> action = NewAction(QStringLiteral("A"), -1);
    action->SetField(QStringLiteral("RetryCount"), 2);
    NewList({action, NewAction(QStringLiteral("B"))})->Execute(0, 0);
    EXPECT_EQ(Journal().Names(), (QStringList{"A", "A", "A"}));
    EXPECT_EQ(LoggedMessages(), QStringList(3, QStringLiteral("Error executing action Test action (A): A failed")));
}

TEST_F(ActionListTest, ItemsAndCaptions)
{
    const TRef<IActionList> empty = NewList({});
    EXPECT_EQ(empty->GetCaptions(), QString());
    EXPECT_TRUE(empty->IsEmpty());

    const TRef<TTestAction> second = NewAction(QStringLiteral("B"));
    const TRef<IActionList> list = NewList({NewAction(QStringLiteral("A")), second});
    EXPECT_EQ(list->GetCaptions(), QStringLiteral("Test action (A), Test action (B)"));
    EXPECT_EQ(list->GetItem(1).Get(), static_cast<IAction*>(second.Get()));
    EXPECT_THROW(list->GetItem(2), EArgumentOutOfRangeException);
    EXPECT_THROW(list->GetItem(-1), EArgumentOutOfRangeException);
}

TEST_F(ActionListTest, XMLFormHoldsOneActionElementPerAction)
{
    const TRef<IActionList> list =
        NewList({NewAction(QStringLiteral("A")), NewAction<TTestEmergencyAction>(QStringLiteral("E")),
                 NewAction(QString())});
    const QString xml = QStringLiteral("<ActionList Class=\"TActionList\"><Action Class=\"TestAction\"><Name>A</Name>"
                                       "</Action><Action Class=\"TestEmergency\"><Name>E</Name></Action>"
                                       "<Action Class=\"TestAction\"/></ActionList>");
    EXPECT_EQ(list->GetXML(false), xml);
    const TRef<IActionList> loaded = ListFromXML(xml);
    EXPECT_EQ(loaded->GetXML(false), xml);
    EXPECT_TRUE(Supports<IEmergencyAction>(loaded->GetItem(1)));

    // Unknown kinds are dropped silently; the element names are not checked.
    const qsizetype logged = fInstance.SystemLog().Entries().size();
    const TRef<IActionList> partial =
        ListFromXML(QStringLiteral("<Other><Action Class=\"TestAction\"><Name>A</Name></Action>"
                                   "<Action Class=\"Gone\"><Name>X</Name></Action>"
                                   "<Step Class=\"TestAction\"><Name>B</Name></Step></Other>"));
    EXPECT_EQ(partial->GetCaptions(), QStringLiteral("Test action (A), Test action (B)"));
    EXPECT_EQ(LoggedMessages(logged), QStringList());
}

TEST_F(ActionListTest, JSONFormHoldsTheActionsUnderItems)
{
    const TRef<IActionList> list = NewList({NewAction(QStringLiteral("A")), NewAction(QStringLiteral("B"))});
    const QString json = list->Save(0)->AsJSon(false, true);
    EXPECT_EQ(json, QStringLiteral("{\"Items\":[{\"Name\":\"A\",\"Class\":\"TestAction\"},"
                                   "{\"Name\":\"B\",\"Class\":\"TestAction\"}],\"Class\":\"TActionList\"}"));
    const TRef<IActionList> loaded = fFactory->CreateActionList();
    loaded->Load(JSONToPersistentStorage(json).Get());
    EXPECT_EQ(loaded->GetCaptions(), QStringLiteral("Test action (A), Test action (B)"));

    loaded->Load(JSONToPersistentStorage(
                     QStringLiteral("{\"Class\":\"TActionList\",\"Items\":[{\"Class\":\"Gone\"},7,"
                                    "{\"Name\":\"C\",\"Class\":\"TestAction\"}]}"))
                     .Get());
    EXPECT_EQ(loaded->GetCaptions(), QStringLiteral("Test action (C)"));
    loaded->Load(JSONToPersistentStorage(QStringLiteral("{\"Class\":\"TActionList\"}")).Get());
    EXPECT_TRUE(loaded->IsEmpty());
}

TEST_F(ActionListTest, ActionListFilesRoundTripUnchanged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto read = [](const QString& iPath) {
        QFile file(iPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const TRef<TTestAction> options = NewAction(QStringLiteral("B \"&<"));
    options->SetOptions({aoUseVariables, aoIgnoreErrors});
    options->SetField(QStringLiteral("RetryCount"), 2);
    options->SetPlaylist(0);
    const QString first = folder.filePath(QStringLiteral("StartupActions.kva"));
    NewList({NewAction(QStringLiteral("A")), options, NewAction<TTestEmergencyAction>(QStringLiteral("E"))})
        ->SaveToFile(first);

    const TRef<IActionList> loaded = fFactory->CreateActionList();
    loaded->LoadFromFile(first);
    EXPECT_EQ(loaded->GetCaptions(),
              QStringLiteral("Test action (A), Test action (B \"&<), Test emergency action (E)"));
    EXPECT_EQ(loaded->GetItem(1)->GetOptions(), (TActionOptions{aoUseVariables, aoIgnoreErrors}));
    const QString second = folder.filePath(QStringLiteral("Copy.kva"));
    loaded->SaveToFile(second);
    EXPECT_FALSE(read(first).isEmpty());
    EXPECT_EQ(read(second), read(first));
    EXPECT_TRUE(read(first).contains("<Option Name=\"UseVariables\" Value=\"on\"/>"));

    QFile broken(folder.filePath(QStringLiteral("broken.kva")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<ActionList><Action");
    broken.close();
    EXPECT_THROW(loaded->LoadFromFile(broken.fileName()), Exception);
}

TEST_F(ActionListTest, FailuresSaveABugReportInDebugMode)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    fInstance.SetRootFolder(root.path() + u'/');
    const TRef<TTestAction> action = NewAction(QStringLiteral("A"), -1);
    action->SetField(QStringLiteral("RetryCount"), 1);
    const TRef<IActionList> list = NewList({action});

    list->Execute(0, 0);
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("Log"))).exists());

    fInstance.SetOptions({goDebugMode});
    list->Execute(0, 0);
    // One for the retried attempt, one for the failure the list absorbs.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("Log"))).entryList(QDir::Files).size(), 2);
    fInstance.SetOptions({});
}

TEST_F(ActionListTest, AListInAFieldIsANamedElementLeftOutWhenEmpty)
{
    const TRef<TActionHolder> holder = MakeInstanceObject<TActionHolder>(&fInstance);
    EXPECT_EQ(holder->GetXML(false), QStringLiteral("<Holder/>"));

    holder->Actions().Add(static_cast<IAction*>(NewAction(QStringLiteral("A")).Get()));
    const QString xml = QStringLiteral("<Holder><Actions Class=\"TActionList\"><Action Class=\"TestAction\">"
                                       "<Name>A</Name></Action></Actions></Holder>");
    EXPECT_EQ(holder->GetXML(false), xml);

    const TRef<TActionHolder> loaded = MakeInstanceObject<TActionHolder>(&fInstance);
    loaded->LoadFromXML(holder->GetXMLDoc()->GetDocumentElement().Get());
    EXPECT_EQ(loaded->GetXML(false), xml);
    loaded->LoadFromXML(fFactory->CreateXMLDocumentFromString(QStringLiteral("<Holder/>"))
                            ->GetDocumentElement()
                            .Get());
    EXPECT_TRUE(loaded->Actions().IsEmpty());
}

TEST_F(ActionListTest, ExecuteAsyncRunsAClonedListOnAThreadOfItsOwn)
{
    const TRef<TTestAction> first = NewAction(QStringLiteral("A"));
    const TRef<IActionList> list = NewList({first, NewAction(QStringLiteral("B"))});
    list->BeginUpdate();
    list->ExecuteAsync(1, 0);
    // Edits after the call do not reach the run.
    first->SetName(QStringLiteral("changed"));
    list->Delete(1);
    list->EndUpdate();

    ASSERT_TRUE(Journal().WaitForAttempts(2));
    const QList<TAttempt> attempts = Journal().Attempts();
    EXPECT_EQ(Journal().Names(), (QStringList{"A", "B"}));
    for (const TAttempt& attempt : attempts) {
        EXPECT_NE(attempt.Thread, std::this_thread::get_id());
        // "ActionList ExecuteAsync" as the OS keeps it (15 characters).
        EXPECT_EQ(attempt.ThreadName, QStringLiteral("AL ExecuteAsync"));
    }
    // Only the two actions of the test remain once the run is over.
    EXPECT_TRUE(Journal().WaitForLiveActions(1));
}

} // namespace
