/*
 * Each test seeds configuration values, builds an option page on the fixture's instance, works its
 * controls, saves, and compares the stored keys as text. Most pages live in an inner block, so
 * they are gone before the keys are read back. Dialogs and folder pickers are replaced through the
 * page's callback members, so a test runs without a user. An expected "<missing>" stands for an
 * absent key and differs from an empty string, which is a key stored without text. Tests that hand
 * lists to the instance set them back to null before their own references end.
 */
#include "../ConfigPagesTestSupport.h"

#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallModuleIntf.h"
#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/EditAutoMixRuleListForm.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/Config/Pages/Options/AutoMixConfigPage.h"
#include "GUI/Config/Pages/Options/CartwallConfigPages.h"
#include "GUI/Config/Pages/Options/CueEditorConfigPage.h"
#include "GUI/Config/Pages/Options/DefaultDirectoriesConfigPage.h"
#include "GUI/Config/Pages/Options/GUIOptionPages.h"
#include "GUI/Config/Pages/Options/HookConfigPage.h"
#include "GUI/Config/Pages/Options/ModulesConfigPage.h"
#include "GUI/Config/Pages/Options/RegionsConfigPage.h"
#include "GUI/Config/Pages/Options/StandardAttributesConfigPage.h"
#include "GUI/Config/Pages/Options/UpdatePages.h"
#include "GUI/ScreenObjects/Clocks/TimeToolWindowForm.h"
#include "Playout/AutoMixRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Categories for Write and ReadBack. The cartwall has a "Cartwall" section in both of them: the
// player counts are under cMain, OwnWindow and Monitor under cGUI.
const QString cMain = QStringLiteral("Kestrova");
const QString cGUI = QStringLiteral("gui");

// Stands in for the cartwall: remembers each rebuild of its routing nodes.
class TRecordingCartwallModule final : public TModule, public virtual ICartwallModule
{
public:
    using TModule::TModule;
    // The pages under test need no control object, so an empty reference is enough.
    TRef<ICartwallControl> CreateCartwallControl() override { return {}; }
    // Appends instead of overwriting, so a test can check both that a rebuild happened at all and
    // which player count came last.
    void RecreateDeviceConfig(int iPlayerCount) override { Counts.append(iPlayerCount); }
    QList<int> Counts;

private:
    // With a private destructor the object cannot live on the stack or be deleted by a test; it is
    // made with MakeInstanceObject and held through references.
    ~TRecordingCartwallModule() override = default;
};

// Adds to the shared fixture what these tests need: seeding values, simulated typing, waiting for
// delayed widgets, and reading list rows.
class OptionPagesTest : public ConfigPagesTest
{
protected:
    // Seeds the configuration directly, past any page. Call it before the page under test is
    // constructed if the page is to show the value.
    void Write(const QString& iCategory, const QString& iSection, const QString& iKey, const QString& iValue)
    {
        Config().WriteString(iCategory, iSection, iKey, iValue);
    }
    // Types as a user would, one edit signal per text.
    static void Type(QLineEdit* iEdit, const QString& iText)
    {
        // QLineEdit::setText emits textChanged but not textEdited, so a page listening for user
        // edits would not notice the new text without the explicit signal that follows.
        iEdit->setText(iText);
        Q_EMIT iEdit->textEdited(iText);
    }
    // Runs the event loop until iCondition holds, for at most 30 s.
    template <class F>
    static bool WaitFor(F&& iCondition)
    {
        // The condition is tested before the deadline, so one that already holds returns true
        // without running any events.
        QDeadlineTimer deadline(30000);
        while (!iCondition()) {
            if (deadline.hasExpired())
                return false;
            // The 20 ms limit returns control regularly, so a steady stream of events cannot keep
            // the condition and the deadline from being tested again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Returns the row texts from top to bottom, so comparing the result checks the order as well
    // as the content.
    static QStringList Texts(const QListWidget* iList)
    {
        QStringList texts;
        for (int i = 0; i < iList->count(); ++i)
            texts.append(iList->item(i)->text());
        return texts;
    }
};

// Checks two ways of saving: a number field with unusable text falls back to its default, while
// the Repository section is written afresh from the page.
TEST_F(OptionPagesTest, HookValuesThatAreNoNumberSaveTheirDefaultsAndTheRepositoryIsRebuilt)
{
    // No control on the page belongs to this key. Its absence after saving shows that the section
    // is cleared and not merely updated.
    Write(cMain, QStringLiteral("Repository"), QStringLiteral("Obsolete"), QStringLiteral("old.wav"));
    Write(cMain, QStringLiteral("Repository"), QStringLiteral("HookCloser"), QStringLiteral("closer.wav"));
    {
        THookConfigPageForm page(nullptr, &Instance());
        // No hook start was stored, so 60 is the page's default; the 75 set below must replace it.
        EXPECT_EQ(page.ValueEdit(THookConfigPageForm::hvStart)->text(), QStringLiteral("60"));
        EXPECT_EQ(page.RepositoryEdit(riHookCloser)->Text(), QStringLiteral("closer.wav"));
        page.ValueEdit(THookConfigPageForm::hvStart)->setText(QStringLiteral("75"));
        // Three kinds of unusable text follow: empty, letters and a fraction. They must be saved
        // as the defaults 10, 500 and 1000, while the valid 75 is kept.
        page.ValueEdit(THookConfigPageForm::hvDuration)->setText(QStringLiteral(""));
        page.ValueEdit(THookConfigPageForm::hvFadeIn)->setText(QStringLiteral("abc"));
        // A fraction is not cut down to 1: the field wants a whole number, so the complete text is
        // rejected and 1000 is stored.
        page.ValueEdit(THookConfigPageForm::hvFadeOut)->setText(QStringLiteral("1.5"));
        page.RepositoryEdit(riHookOpener)->SetText(QStringLiteral("/audio/opener.wav"));
        // Clearing a file that was stored before must overwrite "closer.wav" with an empty value.
        page.RepositoryEdit(riHookCloser)->SetText(QString());
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(cMain, QStringLiteral("Options"),
                       {QStringLiteral("DefaultHookStart"), QStringLiteral("DefaultHookDuration"),
                        QStringLiteral("DefaultHookFadeIn"), QStringLiteral("DefaultHookFadeOut")}),
              (QStringList{QStringLiteral("75"), QStringLiteral("10"), QStringLiteral("500"), QStringLiteral("1000")}));
    // HookCloser was cleared and HookSweeper never touched, yet both exist as empty keys; only
    // Obsolete, which the page does not know, is gone.
    EXPECT_EQ(ReadBack(cMain, QStringLiteral("Repository"),
                       {QStringLiteral("HookOpener"), QStringLiteral("HookSweeper"), QStringLiteral("HookCloser"),
                        QStringLiteral("Obsolete")}),
              (QStringList{QStringLiteral("/audio/opener.wav"), QString(), QString(), QStringLiteral("<missing>")}));
}

TEST_F(OptionPagesTest, TheCueEditorPageLeavesTheHiddenWaveformKeysAndStoresAnEmptyFavouriteSet)
{
    // "maybe" is neither "on" nor "off", so if the page rewrote one of these four keys, the
    // comparison at the end would show it.
    const QString section = QStringLiteral("CueEditor");
    for (const char* key : {"WaveformVisible", "WaveformTitles", "WaveformSeeking", "WaveformReadOnly"})
        Write(cGUI, section, QLatin1String(key), QStringLiteral("maybe"));
    Write(cGUI, section, QStringLiteral("FavoriteMarkers"), QStringLiteral("CueIn,HookIn"));
    {
        TCueEditorConfigPageForm page(nullptr, &Instance());
        // The comma-separated names must load as a set. Comparing masks checks that exactly these
        // two markers are ticked and no others.
        EXPECT_EQ(page.FavoritesList()->Mask(), (TCuePositionTypes{ptCueIn, ptHookIn}).Mask());
        EXPECT_EQ(page.WaveformList()->count(), 12);
        EXPECT_EQ(page.FavoritesList()->count(), 17);
        // A mask of 0 unticks every favourite. It is stored as "-", which keeps a deliberately
        // empty set distinct from a key that was never written.
        page.FavoritesList()->SetMask(0);
        // SetMask replaces the whole selection, so Stutter is the only general option left ticked
        // when the page saves.
        page.OptionsList()->SetMask(TCueEditorOptions{ceoStutter}.Mask());
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(cGUI, section,
                       {QStringLiteral("WaveformVisible"), QStringLiteral("WaveformTitles"),
                        QStringLiteral("WaveformSeeking"), QStringLiteral("WaveformReadOnly"),
                        QStringLiteral("FavoriteMarkers"), QStringLiteral("Stutter"),
                        QStringLiteral("WaveformLiveUpdate"), QStringLiteral("WaveformCueData")}),
              (QStringList{QStringLiteral("maybe"), QStringLiteral("maybe"), QStringLiteral("maybe"),
                           QStringLiteral("maybe"), QStringLiteral("-"), QStringLiteral("on"), QStringLiteral("off"),
                           QStringLiteral("on")}));
}

TEST_F(OptionPagesTest, DefaultDirectoriesAreEditedInTheCellAndAllTwentyKeysSaved)
{
    const QString category = QStringLiteral("defaultdirectories");
    const QString section = QStringLiteral("DefaultDirectories");
    // Only one of the twenty folders is seeded, which lets the test tell a loaded row from a blank
    // one.
    Write(category, section, QStringLiteral("FileRecorder"), QStringLiteral("/rec"));
    {
        TDefaultDirectoriesConfigPageForm page(nullptr, &Instance());
        // Replaces the folder picker. It also checks what the page passes in: the row's name as
        // title, and the row's present folder, empty here because OpenPlaylist was not seeded.
        page.SelectFolder = [](const QString& iTitle, const QString& iCurrent) {
            EXPECT_EQ(iTitle, QStringLiteral("OpenPlaylist"));
            EXPECT_TRUE(iCurrent.isEmpty());
            return QStringLiteral("/lists");
        };
        QTreeWidget* tree = page.Tree();
        // Stops the test on a wrong count, because topLevelItem returns null for a row that does
        // not exist and the next lines dereference it.
        ASSERT_EQ(tree->topLevelItemCount(), 20);
        EXPECT_EQ(tree->topLevelItem(18)->text(0), QStringLiteral("FileRecorder"));
        EXPECT_EQ(tree->topLevelItem(18)->text(1), QStringLiteral("/rec"));
        // Selecting a row goes straight into editing its folder.
        tree->setCurrentItem(tree->topLevelItem(8));
        QWidget* editor = nullptr;
        // The editor is created later from the event loop, so the test has to wait for it. The
        // lambda stores the widget in editor and is true once that is not null. The folder is in
        // column 1, whatever column is current.
        ASSERT_TRUE(WaitFor([&] { return (editor = tree->indexWidget(tree->currentIndex().siblingAtColumn(1))); }));
        // The cast confirms that the cell holds the folder editor with its button, not a plain
        // line edit.
        auto* link = dynamic_cast<TFolderEditLink*>(editor);
        ASSERT_NE(link, nullptr);
        // The click calls SelectFolder before it returns, so the new text can be checked right
        // away.
        link->Button()->click();
        EXPECT_EQ(link->Text(), QStringLiteral("/lists"));
        // Saving finishes the edit in progress.
        page.SaveConfig();
    }
    // MiniSchedulerLog had no folder and still reads back as an empty key, because saving writes
    // rows without a folder too.
    EXPECT_EQ(ReadBack(category, section,
                       {QStringLiteral("OpenPlaylist"), QStringLiteral("FileRecorder"),
                        QStringLiteral("MiniSchedulerLog")}),
              (QStringList{QStringLiteral("/lists"), QStringLiteral("/rec"), QString()}));
}

TEST_F(OptionPagesTest, TheModulesPageListsEveryModuleByIDAndDescription)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    // The temporary reference ends with this statement; from here on the test reaches the module
    // only through the list.
    modules->Add(MakeInstanceObject<TRecordingCartwallModule>(&Instance()).Get());
    Instance().SetModules(modules.Get());
    {
        TModulesConfigPageForm page(nullptr, &Instance());
        ASSERT_EQ(page.ModuleList()->topLevelItemCount(), 1);
        // The text depends on the module's class information, so only its presence is checked.
        EXPECT_FALSE(page.ModuleList()->topLevelItem(0)->text(0).isEmpty());
    }
    // The page is already destroyed here, and the instance lets go of the list before the test's
    // own reference ends.
    Instance().SetModules(nullptr);
}

TEST_F(OptionPagesTest, StandardAttributesAndAutoMixRulesGoToTheInstanceAndTheirFiles)
{
    const TRef<TStandardAttributeList> attributes = MakeInstanceObject<TStandardAttributeList>(&Instance(), true);
    const TRef<TAutoMixRuleList> rules = MakeInstanceObject<TAutoMixRuleList>(&Instance());
    Instance().SetStandardAttributes(attributes.Get());
    Instance().SetAutoMixRules(rules.Get());
    // An attribute kept in the configuration instead of the XML file. It is seeded so that the
    // test can see saving remove it.
    Write(cGUI, QStringLiteral("Attributes"), QStringLiteral("Mood"), QStringLiteral("select:happy;sad"));
    {
        TStandardAttributesConfigPageForm page(nullptr, &Instance());
        // Answers yes to the page's question, so AutoSetup goes ahead without a message box.
        page.Confirm = [](const QString&) { return true; };
        page.AutoSetup();
        // Without this check the later comparison of counts could pass with 0 on both sides and
        // prove nothing.
        ASSERT_GT(page.Attributes()->GetCount(), 0);
        EXPECT_EQ(attributes->GetCount(), 0) << "the page edits a copy";
        // Applying and saving are separate steps: the instance's list is checked after ApplyConfig
        // alone, and SaveConfig then writes the file.
        page.ApplyConfig();
        EXPECT_EQ(attributes->GetCount(), page.Attributes()->GetCount());
        page.SaveConfig();
    }
    // The name is joined without a separator, so ConfigFolder() has to end with one.
    const QString file = ConfigFolder() + QStringLiteral("StandardAttributes.xml");
    // xmllint with --noout prints no document and only reports through its exit code whether the
    // file parses. The test needs this tool on the machine that runs it.
    const TProcessResult lint = RunExternal(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, {}, 60000);
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
    // Once the attributes are in the XML file, the old configuration key must be gone, so there is
    // only one place to load them from.
    EXPECT_EQ(ReadBack(cGUI, QStringLiteral("Attributes"), QStringLiteral("Mood")), QStringLiteral("<missing>"));

    {
        TAutoMixConfigPageForm page(nullptr, &Instance());
        // The embedded rule list page must work on the very same list object; with a list of its
        // own, its edits would never reach ApplyConfig.
        ASSERT_EQ(page.RuleListPage()->Rules(), page.Rules());
        const TRef<TRampOverlayAutoMixRule> rule = MakeInstanceObject<TRampOverlayAutoMixRule>(&Instance());
        page.Rules()->Add(static_cast<IAutoMixRule*>(rule.Get()));
        EXPECT_EQ(rules->GetCount(), 0) << "the page edits a copy";
        page.ApplyConfig();
        EXPECT_EQ(rules->GetCount(), 1);
        page.SaveConfig();
    }
    // Rules are stored in sections numbered from 0, so one rule gives Rule0 and no Rule1.
    EXPECT_EQ(ReadBack(QStringLiteral("automix"), QStringLiteral("Rule0"), QStringLiteral("Type")),
              QStringLiteral("RampOverlay"));
    EXPECT_EQ(ReadBack(QStringLiteral("automix"), QStringLiteral("Rule1"), QStringLiteral("Type")),
              QStringLiteral("<missing>"));
    Instance().SetStandardAttributes(nullptr);
    Instance().SetAutoMixRules(nullptr);
}

TEST_F(OptionPagesTest, ScreenObjectsAreListedAndWrittenBackAsNumberedSections)
{
    // Register the class before the page is built: the page can create an object for the stored
    // type "Time" only if the factory knows a class for it.
    ProvideClass(fFactory.get(), ClassOf<TTimeToolWindowConfigObject>(), 0);
    const QString category = QStringLiteral("screenobjects");
    Write(category, QStringLiteral("ScreenObject0"), QStringLiteral("Type"), QStringLiteral("Time"));
    Write(category, QStringLiteral("ScreenObject1"), QStringLiteral("Type"), QStringLiteral("Time"));
    {
        TScreenObjectsConfigPageForm page(nullptr, &Instance());
        ASSERT_NE(page.List(), nullptr);
        ASSERT_EQ(page.List()->GetCount(), 2);
        // Removes the first of two objects. The survivor moves from ScreenObject1 to
        // ScreenObject0, and the old second section has to disappear or the deleted object would
        // come back on the next load.
        page.List()->Delete(0);
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(category, QStringLiteral("ScreenObject0"), QStringLiteral("Type")), QStringLiteral("Time"));
    EXPECT_EQ(ReadBack(category, QStringLiteral("ScreenObject1"), QStringLiteral("Type")),
              QStringLiteral("<missing>"));
}

TEST_F(OptionPagesTest, ProgressBarAndBrowserPagesShowTheirDefaultsAndWriteEveryKey)
{
    Write(cGUI, QStringLiteral("HotDirs"), QStringLiteral("Item0"), QStringLiteral("/a"));
    Write(cGUI, QStringLiteral("HotDirs"), QStringLiteral("Item1"), QStringLiteral("/b"));
    // The missing Item2 is intended: the list is read up to the first gap, so "/d" must not appear
    // among the quick folders.
    Write(cGUI, QStringLiteral("HotDirs"), QStringLiteral("Item3"), QStringLiteral("/d"));
    {
        TGlobalProgressBarConfigPageForm bar(nullptr, &Instance());
        // Nothing is stored for the progress bar, so this mask is the page's own default.
        EXPECT_EQ(bar.OptionsList()->Mask(), (TProgressBarOptions{pboRamp, pboSplit}).Mask());
        // Saving an untouched page writes the defaults out in full, including the "off" options.
        bar.SaveConfig();
        TBrowserConfigPageForm browser(nullptr, &Instance());
        EXPECT_EQ(browser.OptionsList()->Mask(), (TBrowserOptions{boVisibleAtStartup, boFileDuration,
                                                                  boDirectoryAutoUpdate, boSearchHistory,
                                                                  boSearchAutoComplete})
                                                     .Mask());
        EXPECT_EQ(Texts(browser.QuickFolders()), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
        // The list goes from /a, /b to /a, /b, /c, and after row 0 is removed to /b, /c. These
        // become Item0 and Item1.
        browser.SelectFolder = [] { return QStringLiteral("/c"); };
        browser.AddButton()->click();
        browser.QuickFolders()->setCurrentRow(0);
        browser.RemoveButton()->click();
        // The double space is deliberate: the page must store the text unchanged and leave the
        // splitting to the code that reads it.
        browser.ExtensionsEdit()->setText(QStringLiteral("mod  xm"));
        browser.SaveConfig();
    }
    EXPECT_EQ(ReadBack(cGUI, QStringLiteral("ProgressBar"),
                       {QStringLiteral("Enabled"), QStringLiteral("Ramp"), QStringLiteral("Split"),
                        QStringLiteral("NearestRamp"), QStringLiteral("AutoHide")}),
              (QStringList{QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("off"),
                           QStringLiteral("off")}));
    // The keys stand in the same order as the expected values below. The five that read "on" are
    // the five options in the default mask checked above.
    const QStringList browserKeys{QStringLiteral("FullHeight"),          QStringLiteral("ToolbarButton"),
                                  QStringLiteral("VisibleAtStartup"),    QStringLiteral("SeparateWindow"),
                                  QStringLiteral("AlwaysOnTop"),         QStringLiteral("ResizablePanes"),
                                  QStringLiteral("OldStyle"),            QStringLiteral("FileDuration"),
                                  QStringLiteral("DirectoryAutoUpdate"), QStringLiteral("SearchHistory"),
                                  QStringLiteral("SearchAutoComplete")};
    EXPECT_EQ(ReadBack(cGUI, QStringLiteral("Browser"), browserKeys),
              (QStringList{QStringLiteral("off"), QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("off"),
                           QStringLiteral("off"), QStringLiteral("off"), QStringLiteral("off"), QStringLiteral("on"),
                           QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("on")}));
    // Item3 was beyond the gap and never shown, yet it must be removed as well; the section holds
    // exactly the listed folders after saving.
    EXPECT_EQ(ReadBack(cGUI, QStringLiteral("HotDirs"),
                       {QStringLiteral("Item0"), QStringLiteral("Item1"), QStringLiteral("Item2"),
                        QStringLiteral("Item3")}),
              (QStringList{QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("<missing>"),
                           QStringLiteral("<missing>")}));
    // Stored as typed; the start-up registers "mod" and "xm" and nothing for the empty part.
    EXPECT_EQ(ReadBack(cMain, QStringLiteral("Options"), QStringLiteral("ExtraFileExtensions")),
              QStringLiteral("mod  xm"));
}

TEST_F(OptionPagesTest, TheCartwallGeneralPageShowsItsDefaultsClampsTheGridAndRebuildsTheRouting)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    // The test keeps its own typed reference so it can read the recorded counts while the page
    // drives the module through the instance.
    const TRef<TRecordingCartwallModule> cartwall = MakeInstanceObject<TRecordingCartwallModule>(&Instance());
    modules->Add(cartwall.Get());
    Instance().SetModules(modules.Get());
    {
        TCartwallGeneralConfigPageForm page(nullptr, &Instance());
        EXPECT_TRUE(page.EnabledBox()->isChecked());
        EXPECT_EQ(page.WidthEdit()->Position(), 3);
        EXPECT_EQ(page.HeightEdit()->Position(), 1);
        // The label shows width times height, here 3 x 1.
        EXPECT_EQ(page.PlayersLabel()->text(), QStringLiteral("= 3 players"));
        EXPECT_EQ(page.NumberingBox()->currentText(), QStringLiteral("Left to right"));
        EXPECT_EQ(page.StartModeBox()->currentText(), QStringLiteral("ON"));
        EXPECT_EQ(page.StartModeBox()->count(), 3);
        EXPECT_EQ(page.EOFWarningEdit()->Position(), 10);
        EXPECT_EQ(page.FadeEdit()->Position(), 0);
        EXPECT_EQ(page.TimeFormatBox()->currentText(), QStringLiteral("hh:n!n:ss"));
        EXPECT_EQ(page.RampFormatBox()->currentText(), QStringLiteral("ss"));
        EXPECT_EQ(page.PositionBox()->currentIndex(), 0);
        EXPECT_EQ(page.WindowOptionsList()->Mask(), (TCartwallWindowOptions{cwwoRememberPosition,
                                                                            cwwoAlwaysShowButton})
                                                        .Mask());
        // Building the page already causes a rebuild with the default of 3 players, so last() has
        // an entry to return and later edits can be told from it.
        ASSERT_FALSE(cartwall->Counts.isEmpty());
        EXPECT_EQ(cartwall->Counts.last(), 3);

        // A number above the range is clamped: 40 becomes 32 while typing, not only on saving.
        Type(page.WidthEdit()->Edit(), QStringLiteral("40"));
        EXPECT_EQ(page.WidthEdit()->Position(), 32);
        // Text without a number leaves the last valid position of 32 in place instead of resetting
        // it.
        Type(page.WidthEdit()->Edit(), QStringLiteral("wide"));
        EXPECT_EQ(page.WidthEdit()->Position(), 32);
        // 32 columns x 2 rows give 64. Both the label and the module must follow the edit at once,
        // before anything is saved.
        Type(page.HeightEdit()->Edit(), QStringLiteral("2"));
        EXPECT_EQ(page.PlayersLabel()->text(), QStringLiteral("= 64 players"));
        EXPECT_EQ(cartwall->Counts.last(), 64);
        page.SaveConfig();
    }
    // The boxes store fixed identifiers, not the texts they show: "Left to right" becomes
    // LeftToRight and "ON" becomes OnAir. The width is stored as the clamped 32, not the typed 40.
    EXPECT_EQ(ReadBack(cMain, QStringLiteral("Cartwall"),
                       {QStringLiteral("PlayerCountX"), QStringLiteral("PlayerCountY"), QStringLiteral("Numbering"),
                        QStringLiteral("DefaultOnAirMode"), QStringLiteral("Enabled")}),
              (QStringList{QStringLiteral("32"), QStringLiteral("2"), QStringLiteral("LeftToRight"),
                           QStringLiteral("OnAir"), QStringLiteral("on")}));
    Instance().SetModules(nullptr);
}

TEST_F(OptionPagesTest, TheCartwallPositionWritesOwnWindowAndMonitor)
{
    const int screens = int(QGuiApplication::screens().size());
    const struct
    {
        // Entry is the row in the position box. Row 0 means no own window and removes the Monitor
        // key, row 1 stores monitor 0, and from row 2 on the stored monitor is the row minus 1.
        int Entry;
        const char* OwnWindow;
        const char* Monitor;
    } rows[] = {{2, "on", "1"}, {1, "on", "0"}, {0, "off", "<missing>"}};
    for (const auto& row : rows) {
        // The box has two fixed entries plus one for each screen, so row 2 exists only if there is
        // at least one screen.
        if (row.Entry >= 2 + screens)
            continue;
        SCOPED_TRACE(row.Entry);
        // Written again in each round, so the value checked cannot be left over from the round
        // before, and row 0 has a key to delete.
        Write(cGUI, QStringLiteral("Cartwall"), QStringLiteral("Monitor"), QStringLiteral("7"));
        TCartwallGeneralConfigPageForm page(nullptr, &Instance());
        page.PositionBox()->setCurrentIndex(row.Entry);
        page.SaveConfig();
        EXPECT_EQ(ReadBack(cGUI, QStringLiteral("Cartwall"), {QStringLiteral("OwnWindow"), QStringLiteral("Monitor")}),
                  (QStringList{QLatin1String(row.OwnWindow), QLatin1String(row.Monitor)}));
    }
    // A stored monitor beyond the screens selects the last entry.
    Write(cGUI, QStringLiteral("Cartwall"), QStringLiteral("OwnWindow"), QStringLiteral("on"));
    Write(cGUI, QStringLiteral("Cartwall"), QStringLiteral("Monitor"), QStringLiteral("5"));
    TCartwallGeneralConfigPageForm page(nullptr, &Instance());
    // The stored number is limited to the entries that exist, so the page still shows a valid
    // choice after a monitor has been unplugged.
    EXPECT_EQ(page.PositionBox()->currentIndex(), page.PositionBox()->count() - 1);
}

TEST_F(OptionPagesTest, MultiScreenTheCartwallMonitorTwoIsStoredAsTwo)
{
    // Row 3 exists only with a second screen. The test is skipped, not passed, where it cannot
    // check anything.
    if (QGuiApplication::screens().size() < 2)
        GTEST_SKIP() << "one screen";
    TCartwallGeneralConfigPageForm page(nullptr, &Instance());
    // Confirms that row 3 is monitor 2 before selecting it, which pins the offset of one between
    // row and stored number.
    ASSERT_EQ(page.PositionBox()->itemText(3), QStringLiteral("Separate window - maximize on monitor 2"));
    page.PositionBox()->setCurrentIndex(3);
    page.SaveConfig();
    EXPECT_EQ(ReadBack(cGUI, QStringLiteral("Cartwall"), {QStringLiteral("OwnWindow"), QStringLiteral("Monitor")}),
              (QStringList{QStringLiteral("on"), QStringLiteral("2")}));
}

TEST_F(OptionPagesTest, TheCartwallOptionsAndFavouritesWriteOnlyWhatTheyOffer)
{
    const QString section = QStringLiteral("Cartwall");
    // "kept" is no valid option value. These two keys belong to options the page does not offer,
    // so they must come through saving untouched.
    Write(cGUI, section, QStringLiteral("ProgressBarAutoHide"), QStringLiteral("kept"));
    Write(cGUI, section, QStringLiteral("WaveformTitles"), QStringLiteral("kept"));
    const QString favorites = QStringLiteral("Cartwall Favorites");
    Write(cGUI, favorites, QStringLiteral("Item0"), QStringLiteral("/pages/a.kcp"));
    Write(cGUI, favorites, QStringLiteral("Item1"), QStringLiteral("/pages"));
    // Item2 is left out again, so this entry lies behind the gap and must not be listed.
    Write(cGUI, favorites, QStringLiteral("Item3"), QStringLiteral("/pages/lost.kcp"));
    {
        TCartwallOptionsConfigPageForm options(nullptr, &Instance());
        EXPECT_EQ(options.GeneralList()->count(), 23);
        EXPECT_EQ(options.ProgressBarList()->count(), 4);
        EXPECT_EQ(options.WaveformList()->count(), 14);
        // Unlike the global progress bar, the cartwall's bar is enabled by default.
        EXPECT_EQ(options.ProgressBarList()->Mask(), (TProgressBarOptions{pboEnabled, pboRamp, pboSplit}).Mask());
        options.SaveConfig();
        TCartwallFavoritesConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(Texts(page.Favorites()), (QStringList{QStringLiteral("/pages/a.kcp"), QStringLiteral("/pages")}));
        page.SelectPage = [] { return QStringLiteral("/pages/b.kcp"); };
        // The new page is added at the end, so it takes the free number 2 behind the two loaded
        // entries.
        page.AddPageButton()->click();
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(cGUI, section,
                       {QStringLiteral("ProgressBarAutoHide"), QStringLiteral("WaveformTitles"),
                        QStringLiteral("ProgressBarEnabled"), QStringLiteral("WaveformVisible")}),
              (QStringList{QStringLiteral("kept"), QStringLiteral("kept"), QStringLiteral("on"), QStringLiteral("on")}));
    // The same page writes to two categories: these general options go to cMain, the progress bar
    // and waveform options to cGUI.
    EXPECT_EQ(ReadBack(cMain, section, {QStringLiteral("Logging"), QStringLiteral("ShowArtist")}),
              (QStringList{QStringLiteral("on"), QStringLiteral("off")}));
    // Item3 is gone because the section is rewritten from the list, which had no row for it.
    EXPECT_EQ(ReadBack(cGUI, favorites,
                       {QStringLiteral("Item0"), QStringLiteral("Item1"), QStringLiteral("Item2"),
                        QStringLiteral("Item3")}),
              (QStringList{QStringLiteral("/pages/a.kcp"), QStringLiteral("/pages"), QStringLiteral("/pages/b.kcp"),
                           QStringLiteral("<missing>")}));
}

TEST_F(OptionPagesTest, RegionsAreEditedOnACopyAndAClearedRegionLosesBothKeys)
{
    const QString section = QStringLiteral("Regions");
    Write(cMain, section, QStringLiteral("Code1"), QStringLiteral("N"));
    Write(cMain, section, QStringLiteral("Item1"), QStringLiteral("North"));
    Write(cMain, section, QStringLiteral("Code2"), QStringLiteral("S"));
    Write(cMain, section, QStringLiteral("Item2"), QStringLiteral("South"));
    {
        TRegionsConfigPageForm page(nullptr, &Instance());
        // The array counts from 0 and the keys from 1, so index 1 holds Code2 and Item2.
        EXPECT_EQ(page.Regions()[1].Name, QStringLiteral("South"));
        // No AutoFile value was stored, so the set bit shows that this option is on by default.
        EXPECT_TRUE(page.OptionsList()->Mask() & TRegionalizationOptions{roAutoFile}.Mask());
        // Takes the place of showing the dialog; the return value says how it was closed, false
        // for Cancel. The cells are changed all the same, so the test shows that the edits are
        // thrown away.
        page.RunDialog = [](TEditRegionConfigForm& iDialog) {
            EXPECT_EQ(iDialog.Grid()->rowCount(), 255);
            // Column 0 is read-only; column 1 holds the code and column 2 the name. Row 1 is
            // therefore the region with Code2 and Item2.
            EXPECT_FALSE(iDialog.Grid()->item(0, 0)->flags() & Qt::ItemIsEditable);
            iDialog.Grid()->item(1, 1)->setText(QString());
            iDialog.Grid()->item(1, 2)->setText(QString());
            return false;
        };
        page.EditRegions();
        EXPECT_EQ(page.Regions()[1].Code, QStringLiteral("S")) << "Cancel discards";
        page.RunDialog = [](TEditRegionConfigForm& iDialog) {
            iDialog.Grid()->item(1, 1)->setText(QString());
            iDialog.Grid()->item(1, 2)->setText(QString());
            // The last row, index 254, is region 255. It gets a code but no name, to test a
            // half-filled region at the upper end.
            iDialog.Grid()->item(254, 1)->setText(QStringLiteral("Z"));
            return true;
        };
        page.EditRegions();
        page.ActiveCountEdit()->SetPosition(3);
        page.SaveConfig();
    }
    // Each key is decided on its own: an empty value removes its key, so region 2 loses both, and
    // region 255 has a Code255 without an Item255.
    EXPECT_EQ(ReadBack(cMain, section,
                       {QStringLiteral("Code1"), QStringLiteral("Item1"), QStringLiteral("Code2"),
                        QStringLiteral("Item2"), QStringLiteral("Code255"), QStringLiteral("Item255"),
                        QStringLiteral("ActiveCount")}),
              (QStringList{QStringLiteral("N"), QStringLiteral("North"), QStringLiteral("<missing>"),
                           QStringLiteral("<missing>"), QStringLiteral("Z"), QStringLiteral("<missing>"),
                           QStringLiteral("3")}));
    EXPECT_EQ(ReadBack(cMain, QStringLiteral("Regionalization"), QStringLiteral("AutoFile")), QStringLiteral("on"));
}

TEST_F(OptionPagesTest, UpdateAndUpgradePages)
{
    {
        TSoftwareUpdateConfigPageForm page(nullptr, &Instance());
        EXPECT_FALSE(page.CheckNowButton()->isEnabled());
        EXPECT_FALSE(page.VersionLabel()->text().isEmpty());
        // This switch is stored as "1", not as the "on" used by the option lists.
        page.AutomaticCheckBox()->setChecked(true);
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(cMain, QStringLiteral("AutoUpdate"), QStringLiteral("CheckForUpdates")), QStringLiteral("1"));

    // Runs the import once as failed or cancelled and once as done, each with a new page and new
    // counters.
    for (const bool imported : {false, true}) {
        SCOPED_TRACE(imported);
        TUpgradeConfigPageForm page(nullptr, &Instance());
        QString root;
        QStringList shown;
        int closes = 0;
        page.RunImport = [&](const QString& iRoot) {
            root = iRoot;
            return imported;
        };
        page.ShowInformation = [&](const QString& iText) { shown.append(iText); };
        page.SetOnRequestClose([&](TBaseConfigPageForm*) { ++closes; });
        page.ImportButton()->click();
        // The import must start from the instance's root folder in both cases, whatever its
        // result.
        EXPECT_EQ(root, Instance().GetRootFolder());
        // Only a finished import asks for the page to be closed and shows the message; otherwise
        // the page stays open and silent.
        EXPECT_EQ(closes, imported ? 1 : 0);
        EXPECT_EQ(shown, imported ? QStringList{ConfigImportedText()} : QStringList());
    }
}

} // namespace
