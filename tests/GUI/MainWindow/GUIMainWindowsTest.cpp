/*
 * Checks the entry into configuration mode, the lock file that tells whether a playout runs, and
 * the file tagging window. The configuration tests swap the dialogs for hooks that write into a
 * TConfigModeRecord, so a run is judged by what was asked and whether the form opened. The lock
 * test holds a real lock in a temporary folder. The tagging tests read the browser panes back from
 * the form, where the state file left by one form is the input of the next.
 */
#include "GUI/MainWindow/GUIMainWindows.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "GUI/MainWindow/TagFilesForm.h"

#include "Foundation/FileTools.h"
#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/BaseBrowserHostForm.h"
#include "GUI/Browsers/BrowserTestSupport.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TConfigModeRecord
{
    QStringList Questions;
    int Prompts = 0;
    bool FormRan = false;
};

// The lambdas keep a reference to ioRecord, so the record has to outlive the hooks. The two flags
// and the prompt are captured by value and stay fixed for the run.
TConfigModeHooks RecordingHooks(TConfigModeRecord& ioRecord, bool iPlayoutRunning, bool iContinue,
                                std::function<bool(QString&)> iPrompt)
{
    TConfigModeHooks hooks;
    hooks.PlayoutRunning = [iPlayoutRunning] { return iPlayoutRunning; };
    hooks.Ask = [&ioRecord, iContinue](const QString& iQuestion) {
        ioRecord.Questions.append(iQuestion);
        return iContinue;
    };
    hooks.PromptPassword = [&ioRecord, iPrompt](QString& oPassword) {
        ++ioRecord.Prompts;
        return iPrompt(oPassword);
    };
    hooks.ShowError = [](const QString&) {};
    hooks.RunForm = [&ioRecord] { ioRecord.FormRan = true; };
    return hooks;
}

TEST(ConfigModeTest, WarnsWhileThePlayoutRunsAndAsksForThePasswordUntilAllowed)
{
    TFakeInstanceData instance;
    TConfigModeRecord refused;
    // A running playout and a refusal to continue end the run before the form opens, although the
    // prompt would have said yes.
    EXPECT_FALSE(RunConfigMode(&instance, RecordingHooks(refused, true, false, [](QString&) { return true; })));
    ASSERT_EQ(refused.Questions.size(), 1);
    EXPECT_TRUE(refused.Questions.front().startsWith(QStringLiteral("The playout process seems to be running.")));
    EXPECT_FALSE(refused.FormRan);

    TConfigModeRecord free;
    EXPECT_TRUE(RunConfigMode(&instance, RecordingHooks(free, false, false, [](QString&) { return true; })));
    EXPECT_TRUE(free.Questions.isEmpty());
    EXPECT_EQ(free.Prompts, 0) << "a user who may configure is not asked";
    EXPECT_TRUE(free.FormRan);

    // Not allowed: the prompt repeats until the login allows it.
    instance.SetTasksAllowed(false);
    TConfigModeRecord login;
    int tries = 0;
    // Returning true means the dialog was confirmed, not that the login worked. The first two
    // confirmations leave the tasks forbidden, so the prompt returns; the third allows them, which
    // gives the 3 prompts expected below.
    EXPECT_TRUE(RunConfigMode(&instance, RecordingHooks(login, true, true, [&](QString& oPassword) {
                                  oPassword = QStringLiteral("pw");
                                  if (++tries == 3)
                                      instance.SetTasksAllowed(true);
                                  return true;
                              })));
    EXPECT_EQ(login.Prompts, 3);
    EXPECT_TRUE(login.FormRan);

    instance.SetTasksAllowed(false);
    TConfigModeRecord cancelled;
    // A prompt that returns false counts as cancelled and ends the repetition at once, so one
    // prompt is recorded.
    EXPECT_FALSE(RunConfigMode(&instance, RecordingHooks(cancelled, false, true, [](QString&) { return false; })));
    EXPECT_EQ(cancelled.Prompts, 1);
    EXPECT_FALSE(cancelled.FormRan);
}

TEST(ConfigModeTest, ThePlayoutLockTellsWhetherThePlayoutRuns)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/");
    EXPECT_FALSE(PlayoutRunningOn(folder));
    QLockFile lock(folder + QStringLiteral("playout.lock"));
    // A wait of 0 makes the attempt fail at once instead of blocking when the lock is taken.
    ASSERT_TRUE(lock.tryLock(0));
    EXPECT_TRUE(PlayoutRunningOn(folder));
    lock.unlock();
    EXPECT_FALSE(PlayoutRunningOn(folder));
}

TEST(TagFilesFormTest, OpensWithoutEditor)
{
    TBrowserEnvironment environment;
    TTagFilesForm form(&environment.Instance());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrova File Tagger"));
    EXPECT_EQ(form.RightPanelText(), QStringLiteral("Double click an audio file to start tagging."));
    form.InsertItems(nullptr);
    EXPECT_EQ(form.RightPanelText(), QStringLiteral("Double click an audio file to start tagging."));
}

TEST(TagFilesFormTest, TheBrowserPanesAreKeptInTheRootFolderAndAMissingOrDamagedFileGivesOneFolderTree)
{
    TBrowserEnvironment environment;
    const QString stateFile = environment.fTest.RootFolder() + QStringLiteral("KestrovaTag.kvb");
    // Turns each pane into "kind:caption", for example "folder:Music" or "tree:" for a tree
    // without a caption. The tree class is tested first, so a pane that passes both casts counts
    // as a tree. Without a host the list is empty.
    const auto panes = [](const TTagFilesForm& iForm) {
        QStringList result;
        TBaseBrowserHostForm* host = iForm.BrowserHost();
        for (int index = 0; host && index < host->GetCount(); ++index) {
            TBaseBrowserForm* pane = host->GetBrowser(index);
            const QString kind = dynamic_cast<TDirectoryTreeBrowserForm*>(pane) ? QStringLiteral("tree")
                                 : dynamic_cast<TDirectoryBrowserForm*>(pane)   ? QStringLiteral("folder")
                                                                                : QStringLiteral("other");
            result.append(kind + u':' + pane->GetCustomCaption());
        }
        return result;
    };
    const QStringList defaultPane{QStringLiteral("tree:")};
    {
        // The inner scope matters: the form has to be gone before the state file is looked for and
        // before the next form reads it.
        TTagFilesForm form(&environment.Instance());
        EXPECT_EQ(form.BrowserStateFilename(), stateFile);
        EXPECT_EQ(panes(form), defaultPane) << "no file yet";
        EXPECT_EQ(form.BrowserHost()->parentWidget(), form.BrowserPanel());
        form.BrowserHost()->AddBrowser(new TDirectoryBrowserForm(form.BrowserHost(), environment.fTest.RootFolder(),
                                                                 QStringLiteral("Music"), nullptr,
                                                                 &environment.Instance()));
    }
    ASSERT_TRUE(QFileInfo::exists(stateFile)) << "saved when the window closes";
    {
        TTagFilesForm form(&environment.Instance());
        EXPECT_EQ(panes(form), (QStringList{defaultPane[0], QStringLiteral("folder:Music")}));
    }
    // The cut-off tag is not well-formed XML, so nothing can be restored from it and the form
    // falls back to the single folder tree.
    WriteFileBytes(stateFile, "<Browsers><Pane");
    TTagFilesForm damaged(&environment.Instance());
    EXPECT_EQ(panes(damaged), defaultPane);
}

} // namespace
