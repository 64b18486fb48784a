/*
 * Tests the remaining settings pages by one pattern: build a page on the fixture's instance,
 * change its controls, call ApplyConfig(), SaveConfig() or both, and compare the stored texts and
 * the objects the page serves. Pages are mostly kept in an inner block, so the checks after it see
 * only what outlived the page. Colour and folder choosers are replaced by function members of the
 * page or its controls. The system log tests add a log to the instance, and the password test goes
 * on to sign in on a second instance that shares only the root folder.
 */
#include "ConfigPagesTestSupport.h"

#include "Classes/Objects/ModuleList.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/Config/Pages/DataFoldersConfigPage.h"
#include "GUI/Config/Pages/FileImportConfigPage.h"
#include "GUI/Config/Pages/GUIConfigPage.h"
#include "GUI/Config/Pages/ItemTypeColorsConfigPage.h"
#include "GUI/Config/Pages/PasswordsConfigPage.h"
#include "GUI/Config/Pages/SystemLogConfigPage.h"
#include "Classes/Instance/InstanceData.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/Tools/SignInForm.h"
#include "logging/SystemLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own and is what the system
// log fixture builds on.
class SettingsPagesTest : public ConfigPagesTest
{
};

TEST_F(SettingsPagesTest, TheGUIPageRoundTripsItsKeysAndFallsBackOnLevelsThatAreNoNumbers)
{
    {
        TGUIConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.MonitorBox()->itemText(0), QStringLiteral("Default"));
        // One entry for each screen after "Default", so the entry's index is also the monitor
        // number that is stored, with 0 for the default.
        EXPECT_EQ(page.MonitorBox()->count(), 1 + QGuiApplication::screens().size());
        EXPECT_EQ(page.LocaleBox()->itemText(0), QStringLiteral("en"));
        EXPECT_EQ(page.UpdateIntervalEdit()->Position(), 100);
        EXPECT_EQ(page.ClockFormatEdit()->text(), QStringLiteral("tt"));
        EXPECT_EQ(page.OptionsList()->count(), 9);
        EXPECT_EQ(page.OptionsList()->item(8)->text(), QStringLiteral("Reduce flicker in RDP sessions"));
        // The options that are on while the configuration holds no value for them.
        EXPECT_EQ(page.OptionsList()->Mask(), (TMainFormOptions{mfoRememberPosition, mfoStatusBar,
                                                                mfoCloseConfirmation, mfoReduceRDPFlicker}.Mask()));
        page.LocaleBox()->setCurrentText(QStringLiteral("de"));
        page.UpdateIntervalEdit()->Edit()->setText(QStringLiteral("0"));
        // QLineEdit emits textEdited only for typing and not for setText(), so the signal is sent
        // by hand to make the up-down take the text as a user's input.
        Q_EMIT page.UpdateIntervalEdit()->Edit()->textEdited(QStringLiteral("0"));
        page.ClockFormatEdit()->setText(QStringLiteral("hh:nn"));
        // Replaces the whole set, so options that were on by default, such as the status bar, must
        // be stored as "off" and not merely be left out.
        page.OptionsList()->SetMask(TMainFormOptions{mfoSmallIcons, mfoPlayerTabs}.Mask());
        // The text as a whole has to be a number. The unit spoils it, so 0 is stored and not -6;
        // the silence level below falls back to -200.
        page.DefaultLevelEdit()->setText(QStringLiteral("-6 dB"));
        page.SilenceLevelEdit()->setText(QStringLiteral("quiet"));
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(QStringLiteral("gui"), QStringLiteral("General"),
                       {QStringLiteral("Locale"), QStringLiteral("ClockFormat")}),
              (QStringList{QStringLiteral("de"), QStringLiteral("hh:nn")}));
    EXPECT_EQ(ReadBack(QStringLiteral("gui"), QStringLiteral("ProgressBar"), QStringLiteral("UpdateInterval")),
              QStringLiteral("1"))
        << "the up-down's lower bound";
    EXPECT_EQ(ReadBack(QStringLiteral("gui"), QStringLiteral("MainWindow"),
                       {QStringLiteral("Monitor"), QStringLiteral("SmallIcons"), QStringLiteral("PlayerTabs"),
                        QStringLiteral("StatusBar"), QStringLiteral("ReduceRDPFlicker")}),
              (QStringList{QStringLiteral("0"), QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("off"),
                           QStringLiteral("off")}));
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("PeakAnalyzer"),
                       {QStringLiteral("DefaultLevel"), QStringLiteral("SilenceLevel")}),
              (QStringList{QStringLiteral("0"), QStringLiteral("-200")}));
    // A second page reads the stored values, which shows that the texts written are also
    // understood again.
    TGUIConfigPageForm again(nullptr, &Instance());
    EXPECT_EQ(again.LocaleBox()->currentText(), QStringLiteral("de"));
    EXPECT_EQ(again.OptionsList()->Mask(), TMainFormOptions({mfoSmallIcons, mfoPlayerTabs}).Mask());
}

TEST_F(SettingsPagesTest, AStoredMonitorBeyondTheScreensSelectsTheLastEntry)
{
    // Entries counts "Default" too, so the last valid index is Entries - 1: a stored 5 with 3
    // entries shows 2, and 7 with 2 entries shows 1. Negative values show "Default", and with a
    // single entry everything does.
    const struct
    {
        int Stored;
        int Entries;
        int Shown;
    } rows[] = {{5, 3, 2}, {2, 3, 2}, {0, 3, 0}, {-4, 3, 0}, {1, 1, 0}, {7, 2, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Stored);
        EXPECT_EQ(MonitorEntryOf(row.Stored, row.Entries), row.Shown);
    }
}

// Run once more on two screens side by side (the ctest entry
// ConfigPagesTests.MultiScreen); elsewhere it skips.
TEST_F(SettingsPagesTest, MultiScreenMonitorFiveOnTwoScreensShowsTheSecondAndSavesTwo)
{
    // The page takes its entries from the screens Qt reports, so this case cannot be set up from
    // within the test.
    if (QGuiApplication::screens().size() != 2)
        GTEST_SKIP() << "needs two screens";
    // Two screens make three entries, 0 to 2. The stored 5 selects entry 2, and saving without
    // touching the box replaces the 5 with that index.
    Config().WriteInteger(QStringLiteral("gui"), QStringLiteral("MainWindow"), QStringLiteral("Monitor"), 5);
    TGUIConfigPageForm page(nullptr, &Instance());
    ASSERT_EQ(page.MonitorBox()->count(), 3);
    EXPECT_EQ(page.MonitorBox()->currentText(), QStringLiteral("Maximize on monitor 2"));
    page.SaveConfig();
    EXPECT_EQ(ReadBack(QStringLiteral("gui"), QStringLiteral("MainWindow"), QStringLiteral("Monitor")),
              QStringLiteral("2"));
}

TEST_F(SettingsPagesTest, TheLanguagesAreThoseWithACatalogueOfTheProgram)
{
    // Only the names matter, so the files hold a dummy byte. English is not reported although it
    // has a file here, another program's catalogue is skipped, and so is the name with nothing
    // after the underscore. A language with a country, as in fr_CA, is kept whole.
    QTemporaryDir folder;
    for (const char* name : {"Kestrova_de.qm", "Kestrova_fr_CA.qm", "Kestrova_en.qm", "Other_it.qm", "Kestrova_.qm"})
        WriteFileBytes(folder.filePath(QString::fromLatin1(name)), QByteArray("x"));
    EXPECT_EQ(TGUIConfigPageForm::TranslatedLanguages(folder.path()),
              (QStringList{QStringLiteral("de"), QStringLiteral("fr_CA")}));
    // QDir takes an empty path for the current folder, so without a case of its own this call
    // could list catalogues that happen to lie there.
    EXPECT_TRUE(TGUIConfigPageForm::TranslatedLanguages(QString()).isEmpty());
}

TEST_F(SettingsPagesTest, ItemColoursArePickedResetAndSavedEmptyForNone)
{
    // The page is handed only the instance, so the module whose colours it edits has to be in the
    // instance's module list before the page is built.
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    Instance().SetModules(modules.Get());
    const TRef<TCoreGUIModule> module = MakeInstanceObject<TCoreGUIModule>(&Instance());
    modules->Add(module.Get());
    TPlaylistItemTypeColorArray colors{};
    // Every type but the two set below starts without a colour.
    colors.fill(clNone);
    colors.at(pitMusic) = 0x00FF00;
    colors.at(pitNews) = 0x0000FF;
    module->SetItemTypeColors(colors);
    {
        TItemTypeColorsConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.Panel(pitMusic)->text(), TEnum<TPlaylistItemType>::ToCaption(pitMusic));
        // The types run from 0 to 31; an index beyond them gives no panel instead of an invalid
        // access.
        ASSERT_NE(page.Panel(31), nullptr);
        EXPECT_EQ(page.Panel(32), nullptr);
        // Takes the place of the colour dialog: the colour goes back through the reference and the
        // result tells whether the user accepted.
        page.ChooseColor = [](TColor& ioColor) {
            ioColor = 0x123456;
            return true;
        };
        page.SelectColor(pitVoice);
        // Changes the colour and then returns false, as a cancelled dialog might. The page has to
        // go by the result and not by the changed variable.
        page.ChooseColor = [](TColor& ioColor) {
            ioColor = 0x654321;
            return false;
        };
        page.SelectColor(pitWeather);
        EXPECT_EQ(page.Colors().at(pitWeather), clNone) << "Cancel keeps the colour";
        // A right-button press resets.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        // sendEvent() delivers the press before it returns, so the colour can be checked on the
        // next line.
        QCoreApplication::sendEvent(page.Panel(pitNews), &press);
        EXPECT_EQ(page.Colors().at(pitNews), clNone);
        page.ApplyConfig();
        page.SaveConfig();
    }
    EXPECT_EQ(module->GetItemTypeColors().at(pitVoice), 0x123456);
    EXPECT_EQ(module->GetItemTypeColors().at(pitNews), clNone);
    // One type that was reset, one that kept its colour and one that never had any: the keys are
    // written for all three.
    const QStringList saved = ReadBack(QStringLiteral("gui"), QStringLiteral("ItemTypeColors"),
                                       {TEnum<TPlaylistItemType>::ToKey(pitNews), TEnum<TPlaylistItemType>::ToKey(pitMusic),
                                        TEnum<TPlaylistItemType>::ToKey(pitCustom3)});
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.at(0), QString()) << "no colour: an empty value";
    // Read through ReadColor() so that the check does not depend on how a colour is spelled in the
    // file.
    EXPECT_EQ(Config().ReadColor(QStringLiteral("gui"), QStringLiteral("ItemTypeColors"),
                                 TEnum<TPlaylistItemType>::ToKey(pitMusic), clNone),
              0x00FF00);
    EXPECT_EQ(saved.at(2), QString()) << "every type has its key";
    // The list is released when the test ends, so the instance must let go of it first.
    Instance().SetModules(nullptr);
}

TEST_F(SettingsPagesTest, TheDataFoldersShowTheRootAndTheConfigFolderWithATrailingSlash)
{
    // The same root with and without its final slash. The root is shown exactly as given, while
    // the configuration folder is the same in both rows: one slash in between and one at the end.
    const struct
    {
        QString Root;
        QString Config;
    } rows[] = {{QStringLiteral("/srv/kestrova/"), QStringLiteral("/srv/kestrova/config/")},
                {QStringLiteral("/srv/kestrova"), QStringLiteral("/srv/kestrova/config/")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Root.toStdString());
        Instance().SetRootFolder(row.Root);
        TDataFoldersConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.RootFolderEdit()->text(), row.Root) << "as the instance gives it";
        EXPECT_EQ(page.ConfigFolderEdit()->text(), row.Config);
        EXPECT_TRUE(page.RootFolderEdit()->isReadOnly());
        EXPECT_TRUE(page.ConfigFolderEdit()->isReadOnly());
        QStringList opened;
        // Records the folder instead of opening a file manager. The buttons are clicked with the
        // configuration folder first, which the expected order below repeats.
        page.OpenFolder = [&](const QString& iFolder) { opened.append(iFolder); };
        page.ExploreConfigButton()->click();
        page.ExploreRootButton()->click();
        EXPECT_EQ(opened, (QStringList{row.Config, row.Root}));
    }
}

TEST_F(SettingsPagesTest, TheFileImportSetsReachTheFactoryAndAreSavedFromIt)
{
    {
        TFileImportConfigPageForm page(nullptr, &Instance());
        // The counts tie the lists to the option, task and item type sets; adding a member to one
        // of these means changing the number here.
        EXPECT_EQ(page.OptionsList()->count(), 17);
        EXPECT_EQ(page.TasksList()->count(), 11);
        EXPECT_EQ(page.DefaultItemTypeBox()->count(), 32);
        // Before any edit the page shows what the factory currently uses.
        EXPECT_EQ(page.OptionsList()->Mask(), fFactory->GetFileImportOptions().Mask());
        page.OptionsList()->SetMask(TFileImportOptions{fioImportTags, fioZenonText}.Mask());
        page.TasksList()->SetMask(TFileImportTasks{fitKMD, fitLoudness}.Mask());
        page.DefaultItemTypeBox()->setCurrentIndex(int(pitJingle));
        // Takes the place of the folder dialog, so the click on the browse button puts this path
        // into the edit.
        page.KMDFolderEdit()->Select = [](const QString&) { return QStringLiteral("/srv/kmd"); };
        page.KMDFolderEdit()->BrowseButton()->click();
        page.ApplyConfig();
        page.SaveConfig();
    }
    // The factory in use has the new values at once, without being created again.
    EXPECT_EQ(fFactory->GetFileImportOptions(), (TFileImportOptions{fioImportTags, fioZenonText}));
    EXPECT_EQ(fFactory->GetDefaultImportTasks(), (TFileImportTasks{fitKMD, fitLoudness}));
    EXPECT_EQ(fFactory->GetDefaultItemType(), pitJingle);
    EXPECT_EQ(fFactory->GetKMDFolder(), QStringLiteral("/srv/kmd"));
    // Options outside the set are stored as "off", so a later change of a default cannot switch
    // them on.
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("FileImport"),
                       {QStringLiteral("ImportTags"), QStringLiteral("ZenonText"), QStringLiteral("ImportComment"),
                        QStringLiteral("DefaultItemType")}),
              (QStringList{QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("off"),
                           TEnum<TPlaylistItemType>::ToKey(pitJingle)}));
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("FileImportTasks"),
                       {QStringLiteral("KMD"), QStringLiteral("Loudness"), QStringLiteral("Tags")}),
              (QStringList{QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("off")}));
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("KMDFolder")),
              QStringLiteral("/srv/kmd"));
    // A new instance's factory reads what was saved.
    TFactory reread(&Instance(), TFactoryConstructors());
    // Built on the same instance after the save, so these values can only have come from the
    // configuration.
    EXPECT_EQ(reread.GetDefaultImportTasks(), (TFileImportTasks{fitKMD, fitLoudness}));
    EXPECT_EQ(reread.GetDefaultItemType(), pitJingle);
}

// Adds a system log to the instance, which the log page edits and whose settings the tests compare
// with the file.
class SystemLogPageTest : public SettingsPagesTest
{
protected:
    void SetUp() override
    {
        SettingsPagesTest::SetUp();
        fLog = MakeInstanceObject<TSystemLog>(&Instance(), TSystemLogConfig{true, {}});
        Instance().SetSystemLog(fLog.Get());
    }
    // Runs in reverse of SetUp(): the instance forgets the log, then the log is released, and only
    // then does the base class take down the instance.
    void TearDown() override
    {
        Instance().SetSystemLog(nullptr);
        fLog = nullptr;
        SettingsPagesTest::TearDown();
    }
    TRef<TSystemLog> fLog;
};

TEST_F(SystemLogPageTest, TheCategorySetsAreWrittenAsAllNoneOrTheirKeysAndTheLimitStaysAsItWas)
{
    // The limit is given to the log and never to the page, so finding 777 in the file shows that
    // applying the page changes the log's settings without resetting the rest.
    TSystemLogSettings settings = fLog->GetSettings();
    settings.EntryLimit = 777;
    fLog->SetSettings(settings);
    // A full set is stored as "All", an empty one as "-" and anything else as keys joined by
    // commas. The first two rows are mirror images, so a page that mixed up the two sets would
    // fail.
    const struct
    {
        quint32 Categories;
        quint32 Debug;
        const char* CategoriesText;
        const char* DebugText;
    } rows[] = {{TEnumSet<TLogCategories>::AllValues().Mask(), 0, "All", "-"},
                {0, TEnumSet<TDebugLogCategories>::AllValues().Mask(), "-", "All"},
                {TLogCategories{lcError, lcStatus}.Mask(), TDebugLogCategories{dlcAircheck}.Mask(), "Error,Status",
                 "Aircheck"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.CategoriesText);
        // A new page for each row, while the log keeps the settings of the row before; a set that
        // was not fully replaced would show here.
        TSystemLogConfigPageForm page(nullptr, &Instance());
        page.CategoriesList()->SetMask(row.Categories);
        page.DebugCategoriesList()->SetMask(row.Debug);
        page.ApplyConfig();
        page.SaveConfig();
        EXPECT_EQ(ReadBack(QStringLiteral("systemlog"), QStringLiteral("SystemLog"),
                           {QStringLiteral("FileLogCategories"), QStringLiteral("DebugLogCategories"),
                            QStringLiteral("Limit")}),
                  (QStringList{QString::fromLatin1(row.CategoriesText), QString::fromLatin1(row.DebugText),
                               QStringLiteral("777")}));
        // The texts must also read back into the very settings the log now has, not just look
        // right.
        EXPECT_EQ(ReadSystemLogSettings(&Config()), fLog->GetSettings()) << "what the log reads at start-up";
    }
}

TEST_F(SystemLogPageTest, ThePageSwitchesARealLogFileOnInTheChosenFolder)
{
    TSystemLogSettings settings = fLog->GetSettings();
    // Starts from off, so the box and the log file below can only be on because of the page.
    settings.FileLogEnabled = false;
    fLog->SetSettings(settings);
    QTemporaryDir folder;
    {
        TSystemLogConfigPageForm page(nullptr, &Instance());
        EXPECT_FALSE(page.FileLogEnabledBox()->isChecked());
        // While no folder is chosen, the edit shows the default one as a placeholder and not as
        // its text.
        EXPECT_EQ(page.FolderEdit()->Edit()->placeholderText(), fLog->GetDefaultFileLogFolder());
        ASSERT_NE(page.DestinationsPage(), nullptr);
        // The cast turns the log's own list into the interface the page returns, so both sides
        // compare as the same pointer type. The page must edit that very list and not a copy.
        EXPECT_EQ(page.DestinationsPage()->List(), static_cast<IConfigObjectList*>(fLog->GetLogInterfaces().Get()));
        page.FileLogEnabledBox()->setChecked(true);
        page.FolderEdit()->Select = [&](const QString&) { return folder.path(); };
        page.FolderEdit()->BrowseButton()->click();
        page.ApplyConfig();
        page.SaveConfig();
    }
    // Logged after the page is gone, so the file depends on the log's own settings alone.
    fLog->Log(lcError, QStringLiteral("written to the chosen folder"));
    // Waits with events being processed, since the text need not be in the file when Log()
    // returns. The name of the log file is not assumed, so all files in the folder are searched.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
            QFile file(QDir(folder.path()).filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("written to the chosen folder"))
                return true;
        }
        return false;
    }));
    EXPECT_EQ(ReadBack(QStringLiteral("systemlog"), QStringLiteral("SystemLog"),
                       {QStringLiteral("FileLogEnabled"), QStringLiteral("FileLogFolder")}),
              (QStringList{QStringLiteral("on"), folder.path()}));
}

TEST_F(SettingsPagesTest, LocalPasswordsAreStoredInThePasswordFormAndTaskLevelsByKey)
{
    // A word that is no level, to see what the page makes of it; the "Admin" below is a valid key.
    Config().WriteString(QStringLiteral("passwords"), QStringLiteral("UserTaskLevels"), QStringLiteral("Mixdown"),
                         QStringLiteral("Superuser"));
    Config().WriteString(QStringLiteral("passwords"), QStringLiteral("UserTaskLevels"), QStringLiteral("Config"),
                         QStringLiteral("Admin"));
    const QString managerPassword = QStringLiteral("m4nager-Secret");
    // Quotes, an equals sign and a space all mean something in an ini line, so they would be
    // damaged if the password were stored carelessly.
    const QString adminPassword = QStringLiteral("adm1n=\"Sec ret\"");
    {
        TPasswordsConfigPageForm page(nullptr, &Instance());
        ASSERT_EQ(page.TaskTable()->rowCount(), 11);
        ASSERT_EQ(page.PasswordTable()->rowCount(), 2);
        EXPECT_EQ(page.TaskTable()->item(0, 0)->text(), QStringLiteral("Configuration and Control Panel"));
        EXPECT_EQ(page.TaskTable()->item(10, 0)->text(), QStringLiteral("Padding editing in Mix Editor"));
        EXPECT_EQ(page.PasswordTable()->item(1, 0)->text(), QStringLiteral("Administrator"));
        // Row 0 is the configuration task, whose stored key "Admin" appears under its caption.
        // Rows count from 0 but the task values from 1, so row 3 is task 4.
        EXPECT_EQ(page.LevelBox(0)->currentText(), QStringLiteral("Administrator"));
        EXPECT_EQ(page.LevelBox(3)->currentText(), QStringLiteral("Anyone (not logged in)")) << "unknown word";
        EXPECT_EQ(page.LevelBox(3)->count(), 4);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(page.PasswordEdit(row)->echoMode(), QLineEdit::Password);
            // The style is asked directly because echoMode() tells only that the text is masked,
            // not with which character.
            EXPECT_EQ(page.PasswordEdit(row)->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), u'*');
        }
        // The entries follow the order of the level enumeration, so its value serves as the index.
        page.LevelBox(1)->setCurrentIndex(int(utlDisabled));
        page.PasswordEdit(0)->setText(managerPassword);
        page.PasswordEdit(1)->setText(adminPassword);
        page.DatabaseAuthBox()->setChecked(true);
        // The stored values checked below are expected after ApplyConfig() alone; SaveConfig() is
        // not called for this page.
        page.ApplyConfig();
    }
    // Besides the whole manager password, fragments are searched for. The administrator's password
    // is looked for by a part without quotes, since an escaped quote would keep the full text from
    // matching even if it were readable in the file.
    const QByteArray file = FileBytes(IniFile(QStringLiteral("passwords")));
    EXPECT_FALSE(file.contains(managerPassword.toUtf8()));
    EXPECT_FALSE(file.contains("m4nager"));
    EXPECT_FALSE(file.contains("Sec ret"));
    EXPECT_EQ(Config().ReadPassword(QStringLiteral("passwords"), QStringLiteral("LocalPasswords"),
                                    QStringLiteral("Manager"), QString()),
              managerPassword);
    EXPECT_EQ(Config().ReadPassword(QStringLiteral("passwords"), QStringLiteral("LocalPasswords"),
                                    QStringLiteral("Admin"), QString()),
              adminPassword);
    QStringList keys;
    // Tasks are numbered from 1 to 11, so levels.at(n) below belongs to row n of the table and to
    // task n + 1.
    for (int task = 1; task <= 11; ++task)
        keys.append(TEnum<TUserTask>::ToKey(TUserTask(task)));
    const QStringList levels = ReadBack(QStringLiteral("passwords"), QStringLiteral("UserTaskLevels"), keys);
    ASSERT_EQ(levels.size(), 11);
    EXPECT_EQ(levels.at(0), QStringLiteral("Admin"));
    EXPECT_EQ(levels.at(1), QStringLiteral("Disabled"));
    EXPECT_EQ(levels.at(3), QStringLiteral("Anyone")) << "an unrecognised word saves as Anyone";
    EXPECT_EQ(ReadBack(QStringLiteral("passwords"), QStringLiteral("General"), QStringLiteral("DatabaseAuth")),
              QStringLiteral("on"));
    TPasswordsConfigPageForm again(nullptr, &Instance());
    EXPECT_EQ(again.PasswordEdit(1)->text(), adminPassword);

    // The sign-in prompt of a program on that root takes the administrator's
    // password for the task that now needs it, and refuses the manager's.
    fConfig->Flush();
    // This instance shares nothing with the fixture but the root folder and has to read levels and
    // passwords from the files, which is why the configuration is flushed first.
    TInstanceSettings settings;
    settings.RootFolder = fTest.RootFolder();
    const TRef<TInstanceData> program = MakeRef<TInstanceData>(settings, TInstanceServices());
    // Nobody has signed in yet and the task now needs an administrator; without this the prompt
    // below would prove nothing.
    EXPECT_FALSE(program->UserCanPerformTask(utConfig));
    QStringList tried;
    QStringList refused;
    // The first callback plays the dialog: it fills in the form and returns how it was closed,
    // with the manager's password the first time and the administrator's on any later call. The
    // second one collects the messages for refused attempts.
    SignInInteractive(
        program.Get(), utConfig, nullptr,
        [&](TSignInForm& ioForm) {
            tried.append(tried.isEmpty() ? managerPassword : adminPassword);
            ioForm.SetPassword(tried.last());
            return int(QDialog::Accepted);
        },
        [&](const QString& iText) { refused.append(iText); });
    // The manager signs in but may not configure, so the prompt asks again.
    EXPECT_EQ(tried.size(), 2);
    // The manager's password is correct and merely not enough for the task, so asking again must
    // not be reported as a wrong password.
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
    EXPECT_EQ(program->GetUserLevel(), ulAdmin);
    EXPECT_TRUE(program->UserCanPerformTask(utConfig));
}

} // namespace
