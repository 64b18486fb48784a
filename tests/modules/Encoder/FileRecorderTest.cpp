/*
 * Drives the file recorder through its public surface: start and stop actions, the module's task
 * list, the helper window and the settings forms. The fixture registers the enumeration tables,
 * adds one module to the instance and keeps its task list, and the tests start recordings by
 * executing actions built in StartAction. Stopping a task takes effect in the list at once, while
 * the window's rows follow through queued messages, so view checks wait and list checks don't.
 * Tests that drop the modules to provoke a failure put the module back before they end.
 */
#include "modules/Encoder/Recorders/FileRecorderModule.h"

#include "Actions/ActionEnumerationTables.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/Encoder/Recorders/FileRecorderHelperWindow.h"
#include "modules/Encoder/Recorders/FileRecorderStartAction.h"
#include "modules/Encoder/Recorders/FileRecorderStartActionConfigForm.h"
#include "modules/Encoder/Recorders/FileRecorderStopAction.h"
#include "modules/Encoder/Recorders/FileRecorderStopActionConfigForm.h"
#include "modules/Encoder/Recorders/FileRecorderTaskConfigConfig.h"
#include "modules/Encoder/Recorders/FileRecorderTaskListTreeView.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the module and its task list for the tests. Tasks stay in the list after they stop, so an
// index taken when a task started stays good until inactive items are deleted.
class FileRecorderTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        RegisterEncoderEnumerationTables();
        RegisterActionEnumerationTables();
        RegisterBassAudioEnumerationTables();
        fModule = MakeInstanceObject<TFileRecorderModule>(&fInstance);
        // The actions look the module up through the instance's modules, so it has to be in this
        // list before a test executes one.
        fModules->Add(fModule.Get());
        fModule->Initialize();
        fTasks = fModule->GetTasks();
        // A fatal failure in SetUp skips the test body, so the tests use fTasks without checking
        // it again.
        ASSERT_TRUE(fTasks);
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp: the list first, then the module that handed it
        // out, and the base's parts last.
        fTasks = nullptr;
        // The first test has finalised the module by this time, so Finalize has to bear a second
        // call.
        fModule->Finalize();
        fModule = nullptr;
        DropTestModules();
        SourceTestBase::TearDown();
    }

    // A start action recording WAV into the test's folder.
    TRef<TFileRecorderStartAction> StartAction(const QString& iName, const QString& iID, int iInput)
    {
        // Nothing records yet: the action just carries its settings until Execute. iName has no
        // extension, and the format supplies it, so "last" is recorded as last.wav.
        auto action = MakeInstanceObject<TFileRecorderStartAction>(&fInstance);
        const TRef<IFileRecorderTaskConfig> config = action->GetTaskConfig();
        config->SetFilename(Path(iName));
        config->SetRecordingID(iID);
        config->SetInputNumber(iInput);
        // Makes the task use the format held in its own settings, set on the next line, and not
        // the default one.
        config->SetEncoderSettingsOverride(true);
        dynamic_cast<TBassFileEncoderSettings*>(config->GetEncoderSettings().Get())->SetAudioFormat(effWAV16);
        return action;
    }

    QList<TFileRecorderTaskState> States() const
    {
        // Lists the states in list order, so one comparison checks the number of tasks, their
        // order and their states together.
        QList<TFileRecorderTaskState> states;
        for (int index = 0; index < fTasks->GetCount(); ++index)
            states << fTasks->GetItem(index)->GetState();
        return states;
    }

    TRef<TFileRecorderModule> fModule;
    TRef<IFileRecorderTaskList> fTasks;
};

// Runs the GUI thread's queues until the view shows iCount rows.
bool WaitForRows(const TFileRecorderTaskListTreeView& iView, size_t iCount)
{
    // qWaitFor keeps handling events while it waits, which the view needs to receive its changes.
    // After ten seconds it gives up and returns false. Top-level rows are counted, not their
    // children.
    return QTest::qWaitFor([&] { return iView.Model()->Root()->Children.size() == iCount; }, 10000);
}

} // namespace

TEST_F(FileRecorderTest, TheModuleAddsItsInputsAndItsTaskListUntilItGoes)
{
    // Needed as the output argument of TryGetNode; its content isn't looked at.
    TAudioRoutingNode node;
    const TRef<IRecordAudioRouting> routing = GetBassAudioModule(&fInstance)->GetRecordRouting();
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(routing->TryGetNode(QStringLiteral("FileRecorder_Input%1").arg(n), node)) << n;
    // Together with the loop this fixes the number of inputs at eight, numbered from 1.
    EXPECT_FALSE(routing->TryGetNode(QStringLiteral("FileRecorder_Input9"), node));
    // Compares the pointers: the lookup by instance must lead to the very list the module owns,
    // not to a copy.
    EXPECT_EQ(GetFileRecorderTasks(&fInstance).Get(), fTasks.Get());
    EXPECT_FALSE(fModule->IsHidden());
    EXPECT_TRUE(MakeInstanceObject<TFileRecorderActionsModule>(&fInstance)->IsHidden());

    // Finalising stops what still records: its file is complete.
    StartAction(QStringLiteral("last"), QString(), 1)->Execute(0, 0);
    ASSERT_EQ(States(), (QList<TFileRecorderTaskState>{tsRecording}));
    // Fetched before Finalize, since the module gives out no list afterwards. The reference keeps
    // the task alive so that its final state can be read.
    const TRef<IFileRecorderTask> task = fTasks->GetItem(0);
    fModule->Finalize();
    EXPECT_EQ(task->GetState(), tsFinished);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("last.wav"))));
    EXPECT_FALSE(fModule->GetTasks());
}

TEST_F(FileRecorderTest, StopActionsStopTheRecordingsOfTheirIDOnTheirInput)
{
    // The pairs are chosen so that ID and input filter differently: "news" matches rows 1 and 3,
    // input 3 matches rows 3, 4 and 5, and rows 2 and 6 escape both stops.
    const struct
    {
        const char* ID;
        int Input;
    } tasks[] = {{"news", 1}, {"News", 2}, {"news", 3}, {"", 3}, {"sport", 3}, {"sport", 4}};
    // Counts from 1, so the recordings are named stop/1 to stop/6 after their place in the table.
    int n = 0;
    for (const auto& task : tasks)
        StartAction(QStringLiteral("stop/%1").arg(++n), QString::fromLatin1(task.ID), task.Input)->Execute(0, 0);
    ASSERT_EQ(fTasks->GetCount(), 6);
    auto stop = MakeInstanceObject<TFileRecorderStopAction>(&fInstance);
    // 0 is the default and means any input; real inputs start at 1.
    EXPECT_EQ(stop->GetInputNumber(), 0);

    // "news" on any input: not "News" (the ID is compared exactly).
    stop->SetRecordingID(QStringLiteral("news"));
    stop->Execute(0, 0);
    EXPECT_EQ(States(), (QList<TFileRecorderTaskState>{tsFinished, tsRecording, tsFinished, tsRecording, tsRecording,
                                                       tsRecording}));
    // Any ID on input 3.
    stop->SetRecordingID(QString());
    // With the empty ID the input alone decides. Row 3 is already finished and has to stay so when
    // the stop reaches it again.
    stop->SetInputNumber(3);
    stop->Execute(0, 0);
    EXPECT_EQ(States(), (QList<TFileRecorderTaskState>{tsFinished, tsRecording, tsFinished, tsFinished, tsFinished,
                                                       tsRecording}));
    // Clean Up keeps the recording ones, in their order.
    fTasks->DeleteInactiveItems();
    // Rows 2 and 6 are left and move up to indexes 0 and 1.
    ASSERT_EQ(fTasks->GetCount(), 2);
    EXPECT_EQ(fTasks->GetItem(0)->GetConfig()->GetRecordingID(), QStringLiteral("News"));
    EXPECT_EQ(fTasks->GetItem(1)->GetConfig()->GetRecordingID(), QStringLiteral("sport"));
    // Stopping by ID at the list takes no input: "sport" on input 4 ends, "News" on input 2 goes
    // on.
    fTasks->StopByRecordingID(QStringLiteral("sport"));
    EXPECT_EQ(States(), (QList<TFileRecorderTaskState>{tsRecording, tsFinished}));
    // Recording 2 is still running at this point, so its file is left out of the check.
    for (int k = 1; k <= 6; ++k)
        if (k != 2)
            EXPECT_TRUE(QFile::exists(Path(QStringLiteral("stop/%1.wav").arg(k)))) << k;

    // Without the module both actions fail and start nothing.
    DropTestModules();
    // Building an action works without the module; the lookup that fails comes in Execute.
    auto start = StartAction(QStringLiteral("none"), QString(), 1);
    // The casts give both list elements one type, which the loop over a braced list needs.
    for (IAction* action : {static_cast<IAction*>(start.Get()), static_cast<IAction*>(stop.Get())}) {
        // The try block is inside the loop, so the start action's exception doesn't keep the stop
        // action from being tested.
        try {
            action->Execute(0, 0);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Module not found"));
        }
    }
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.wav"))));
    // Restores what SetUp built, so that TearDown finalises and drops the module as in the other
    // tests.
    fModules->Add(fModule.Get());
}

TEST_F(FileRecorderTest, AStartActionExecutedTwiceRecordsTwoFiles)
{
    auto action = StartAction(QStringLiteral("twice/show-%Y"), QStringLiteral("show"), 2);
    // The caption shows the pattern as typed. %Y is replaced when a task starts, so one action can
    // give a new name in another year.
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Start recording (%1)").arg(Path(QStringLiteral("twice/show-%Y"))));
    EXPECT_EQ(action->GetObjectClassID(), QStringLiteral("FileRecorderStart"));
    // The stored form carries the task settings.
    const TRef<IFileRecorderStartAction> copy = Query<IFileRecorderStartAction>(action->CloneAsAction().Get());
    // The clone comes back as a general action and must still offer the start action's interface.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTaskConfig()->GetRecordingID(), QStringLiteral("show"));
    EXPECT_EQ(copy->GetTaskConfig()->GetEncoderSettings()->GetAudioFormat(), effWAV16);

    TPostRecorder recorder(fInstance.Dispatcher());
    // The observer is a handle into the local recorder, so it is removed again below while the
    // recorder still exists.
    fTasks->AddObserver(recorder.Handle());
    action->Execute(0, 0);
    action->Execute(0, 0);
    // Later edits of the action leave the running tasks alone.
    action->GetTaskConfig()->SetRecordingID(QStringLiteral("changed"));
    ASSERT_EQ(States(), (QList<TFileRecorderTaskState>{tsRecording, tsRecording}));
    // The task works on a copy of the settings taken at Execute, so it still answers to "show"
    // after the action's ID became "changed".
    EXPECT_EQ(fTasks->GetItem(1)->GetConfig()->GetRecordingID(), QStringLiteral("show"));
    const QString year = QString::number(QDate::currentDate().year());
    const QString first = fTasks->GetItem(0)->GetFilename();
    const QString second = fTasks->GetItem(1)->GetFilename();
    EXPECT_EQ(first, Path(QStringLiteral("twice/show-%1.wav")).arg(year));
    // The first name is in use by a running task, so the second gets a number, placed before the
    // extension.
    EXPECT_EQ(second, Path(QStringLiteral("twice/show-%1 (1).wav")).arg(year)) << "no two recordings into one file";
    // One call ends both recordings, since both tasks carry this ID.
    fTasks->StopByRecordingID(QStringLiteral("show"));
    EXPECT_TRUE(WaitForMessage(recorder, MSG_FILERECORDERTASKLIST_ITEMCHANGE));
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    fTasks->RemoveObserver(recorder.Handle());
    // A name is free again once its task stopped.
    action->Execute(0, 0);
    // The first file is still on disk here, yet its name is given out again: what blocks a name is
    // a running task, not an existing file.
    EXPECT_EQ(fTasks->GetItem(2)->GetFilename(), first);
}

TEST_F(FileRecorderTest, TheListShowsDurationsAgainstThePlannedOnesAndFallingLevels)
{
    // A planned duration of 0 means open-ended, so no second time is shown.
    EXPECT_EQ(FileRecorderDurationText(600.0, 0), QStringLiteral("00:10:00"));
    // Parts of a second don't show: 600.4 s reads as ten minutes.
    EXPECT_EQ(FileRecorderDurationText(600.4, 3600), QStringLiteral("00:10:00 / 01:00:00"));
    // Arguments are the new linear level, the level shown before in dB and the largest fall in dB.
    // 1.0 is 0 dB, above -30, and a rise shows at once.
    EXPECT_FLOAT_EQ(FileRecorderShownLevel(1.0f, -30.0f, 0.6666667f), 0.0f);
    // 0.01 is -40 dB, but the bar may drop by 0.6666667 dB a step, so -30 becomes -30.6666667.
    EXPECT_FLOAT_EQ(FileRecorderShownLevel(0.01f, -30.0f, 0.6666667f), -30.6666667f) << "falls, not jumps";
    // Zero has no finite dB value. A full step from -199.9 would give about -200.57, and the floor
    // holds it at -200.
    EXPECT_FLOAT_EQ(FileRecorderShownLevel(0.0f, -199.9f, 0.6666667f), -200.0f);
}

TEST_F(FileRecorderTest, TheWindowListsStopsAndCleansUpRecordings)
{
    StartAction(QStringLiteral("window/a"), QStringLiteral("a"), 1)->Execute(0, 0);
    auto planned = StartAction(QStringLiteral("window/b"), QStringLiteral("b"), 2);
    // An hour is far longer than the test, so this recording ends when it is stopped and not by
    // itself.
    planned->GetTaskConfig()->SetDuration(3600);
    planned->Execute(0, 0);
    // Built after the recordings began, so the view has to pick up tasks already in the list as
    // well as later changes.
    TFileRecorderHelperWindowForm window(nullptr, nullptr, &fInstance);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("File Recorder"));
    TFileRecorderTaskListTreeView& view = *window.View();
    // Must be fatal: the lines below index the first two rows.
    ASSERT_TRUE(WaitForRows(view, 2));
    EXPECT_EQ(view.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Duration"));
    // The reference is read again after the stop, so the model has to update this node in place
    // and not replace it.
    const TListTreeNode& row = *view.Model()->Root()->Children[0];
    EXPECT_EQ(view.GetCellText(row, 0), QStringLiteral("Recording"));
    // Either row may hold the planned recording; the order of the rows is not assumed.
    EXPECT_TRUE(view.GetCellText(*view.Model()->Root()->Children[1], 3).endsWith(QStringLiteral(" / 01:00:00")) ||
                view.GetCellText(row, 3).endsWith(QStringLiteral(" / 01:00:00")));
    EXPECT_FALSE(window.StopAction()->isEnabled()) << "nothing selected";
    // A recording task shows a bar once levels came, a stopped one none.
    view.RefreshLiveColumns();
    const TRef<IFileRecorderTask> task = Query<IFileRecorderTask>(row.Item.Get());
    // The width is out of 100, and 0 is allowed because levels may not have arrived. -1 is kept
    // for "no bar".
    EXPECT_GE(view.LevelBarWidth(task.Get(), 100), 0);

    view.selectAll();
    EXPECT_TRUE(window.StopAction()->isEnabled());
    window.StopSelected();
    // The tasks have finished when StopSelected returns. The row's text changes later, which is
    // why it is waited for below.
    EXPECT_EQ(States(), (QList<TFileRecorderTaskState>{tsFinished, tsFinished}));
    EXPECT_EQ(view.LevelBarWidth(task.Get(), 100), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetCellText(row, 0) == QStringLiteral("Finished"); }, 10000));
    // Removes the node behind row, so row is not used past this point.
    window.CleanUp();
    EXPECT_EQ(fTasks->GetCount(), 0);
    EXPECT_TRUE(WaitForRows(view, 0));

    // "Add" with its dialog's result: the task records at once.
    auto config = MakeInstanceObject<TFileRecorderTaskConfig>(&fInstance);
    config->SetFilename(Path(QStringLiteral("window/added.wav")));
    // Takes the settings straight in, so the test needs no dialog on screen.
    window.AddTask(config.Get());
    ASSERT_TRUE(WaitForRows(view, 1));
    EXPECT_EQ(fTasks->GetItem(0)->GetState(), tsRecording);
    fTasks->StopByRecordingID(QString());

    DropTestModules();
    EXPECT_THROW(TFileRecorderHelperWindowForm(nullptr, nullptr, &fInstance), EMessage);
    // Put back before window, declared above, is destroyed at the end of the test.
    fModules->Add(fModule.Get());
}

TEST_F(FileRecorderTest, TheTaskFormEditsEverySettingAndFollowsTheFormat)
{
    auto config = MakeInstanceObject<TFileRecorderTaskConfig>(&fInstance);
    config->SetInputNumber(3);
    config->SetFilename(QStringLiteral("/rec/show-%Y.wav"));
    config->SetCopyFilename(QStringLiteral("/copies/show"));
    // The form's edits below don't touch these types, so Save has to carry them through unchanged.
    config->SetCueSheetItemTypes({pitMusic, pitNews});
    TFileRecorderTaskConfigConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(config.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Cue Sheet"));
    EXPECT_EQ(form.InputCombo()->count(), 8);
    // The list starts at input 1, so input 3 is at index 2.
    EXPECT_EQ(form.InputCombo()->currentText(), QStringLiteral("File Recorder Input 3"));
    EXPECT_TRUE(form.DurationEdit()->text().isEmpty()) << "0 is until stopped";
    // The settings don't override the format, so the default is chosen and the summary is empty.
    EXPECT_TRUE(form.DefaultFormatButton()->isChecked());
    EXPECT_TRUE(form.FormatSummaryEdit()->text().isEmpty());
    EXPECT_EQ(form.FilenameEdit()->text(), QStringLiteral("/rec/show-%Y.wav"));

    // After the format's dialog: its extension on both names, the own format chosen.
    form.EncoderSettings()->SetAudioFormat(effFLAC);
    // Does what follows the format dialog, after the test has set the format directly.
    form.FormatChanged();
    EXPECT_TRUE(form.CustomFormatButton()->isChecked());
    EXPECT_EQ(form.FilenameEdit()->text(), QStringLiteral("/rec/show-%Y.flac"));
    // A name without an extension gains one; the .wav of the other name was replaced.
    EXPECT_EQ(form.CopyFilenameEdit()->text(), QStringLiteral("/copies/show.flac"));
    EXPECT_EQ(form.FormatSummaryEdit()->text(), form.EncoderSettings()->GetSummary());

    // Text that is no number is stored as 0, the same as an empty field. 45 comes first, so the 0
    // of the empty text has to overwrite it.
    const struct
    {
        const char* Text;
        int Stored;
    } durations[] = {{"45", 45}, {"", 0}, {"abc", 0}};
    for (const auto& duration : durations) {
        SCOPED_TRACE(duration.Text);
        form.DurationEdit()->setText(QString::fromLatin1(duration.Text));
        // Index 7 is input 8, the last one.
        form.InputCombo()->setCurrentIndex(7);
        form.RecordingIDEdit()->setText(QStringLiteral("late"));
        form.DeleteOriginalCheck()->setChecked(true);
        form.CueSheetCheck()->setChecked(true);
        form.Save(config.Get());
        EXPECT_EQ(config->GetDuration(), duration.Stored);
        EXPECT_EQ(config->GetInputNumber(), 8);
        EXPECT_EQ(config->GetRecordingID(), QStringLiteral("late"));
        EXPECT_TRUE(config->GetEncoderSettingsOverride());
        EXPECT_EQ(config->GetEncoderSettings()->GetAudioFormat(), effFLAC);
        EXPECT_TRUE(config->GetDeleteOriginalFile());
        EXPECT_TRUE(config->GetCueSheetEnabled());
        EXPECT_EQ(config->GetCueSheetItemTypes(), (TPlaylistItemTypes{pitMusic, pitNews}));
    }
    // The dot in the folder name must not be taken for the start of an extension.
    EXPECT_EQ(ChangeFileExtension(QStringLiteral("/a.b/name"), QStringLiteral("mp3")), QStringLiteral("/a.b/name.mp3"));
}

TEST_F(FileRecorderTest, TheActionFormsEditTheTaskAndTheStopFilter)
{
    // The companion module provides the forms.
    MakeInstanceObject<TFileRecorderActionsModule>(&fInstance)->InitializeClasses();
    auto start = StartAction(QStringLiteral("form"), QStringLiteral("old"), 1);
    TFileRecorderStartActionConfigForm startForm(nullptr, nullptr, &fInstance);
    startForm.Load(start.Get());
    EXPECT_EQ(startForm.Tabs()->tabText(0), QStringLiteral("Recording"));
    // The start form embeds the task form and hands it out by a more general type, so the cast
    // also checks that the right form was created.
    auto* taskForm = dynamic_cast<TFileRecorderTaskConfigConfigForm*>(startForm.TaskForm());
    ASSERT_NE(taskForm, nullptr);
    EXPECT_TRUE(taskForm->Embedded());
    EXPECT_EQ(taskForm->RecordingIDEdit()->text(), QStringLiteral("old"));
    taskForm->RecordingIDEdit()->setText(QStringLiteral("new"));
    EXPECT_EQ(start->GetTaskConfig()->GetRecordingID(), QStringLiteral("old")) << "the form edits a copy";
    // Save is what moves the edited copy into the action.
    startForm.Save(start.Get());
    EXPECT_EQ(start->GetTaskConfig()->GetRecordingID(), QStringLiteral("new"));

    auto stop = MakeInstanceObject<TFileRecorderStopAction>(&fInstance);
    stop->SetRecordingID(QStringLiteral("news"));
    stop->SetInputNumber(3);
    TFileRecorderStopActionConfigForm stopForm(nullptr, nullptr, &fInstance);
    stopForm.Load(stop.Get());
    EXPECT_EQ(stopForm.Tabs()->tabText(0), QStringLiteral("General"));
    // One entry more than in the task form: "(any)" comes first, so here the index equals the
    // input number.
    ASSERT_EQ(stopForm.InputCombo()->count(), 9);
    EXPECT_EQ(stopForm.InputCombo()->itemText(0), QStringLiteral("(any)"));
    EXPECT_EQ(stopForm.InputCombo()->currentIndex(), 3);
    EXPECT_EQ(stopForm.RecordingIDEdit()->text(), QStringLiteral("news"));
    stopForm.InputCombo()->setCurrentIndex(0);
    stopForm.Save(stop.Get());
    // Choosing "(any)" must store 0, the value the stop action reads as no filter on the input.
    EXPECT_EQ(stop->GetInputNumber(), 0);
}
