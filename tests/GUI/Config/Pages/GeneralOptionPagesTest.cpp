/*
 * Opens single option pages on the test instance, changes their controls from code and checks what
 * ApplyConfig and SaveConfig leave behind. Values that the running program uses are checked on the
 * instance or its file manager, stored ones in the INI files. Those are read through ReadBack,
 * which flushes the configuration and parses the file with Python, so an interpreter has to be
 * present. Tests that check the instance apply before they save. Many close the page in an inner
 * scope first, so that the results cannot come from its controls.
 */
#include "ConfigPagesTestSupport.h"

#include "Classes/FileAccess/FileManager.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/AudioEditorConfigPage.h"
#include "GUI/Config/Pages/AutoCueConfigPage.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/Config/Pages/FileManagementConfigPage.h"
#include "GUI/Config/Pages/NormalizationConfigPage.h"
#include "GUI/Config/Pages/OptionsConfigPage.h"
#include "GUI/Config/Pages/SettingsConfigPage.h"
#include "Foundation/SystemTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class GeneralOptionPagesTest : public ConfigPagesTest
{
};

// Types into an up-down's edit as a user would, one edit signal per text.
void Type(QLineEdit* iEdit, const QString& iText)
{
    // In Qt, setText does not send textEdited, so the signal is sent by hand below. A slot may
    // then replace the text, as the up-downs do when they clamp a number.
    iEdit->setText(iText);
    Q_EMIT iEdit->textEdited(iText);
}

TEST_F(GeneralOptionPagesTest, TheFadeTimeShowsRoundedMillisecondsAndSavesWithoutDrift)
{
    // Values such as 4.35 and 0.001 have no exact binary form, yet must show as 4350 and 1 and not
    // end up one millisecond off.
    const struct
    {
        double Seconds;
        int Shown;
    } rows[] = {{1.25, 1250}, {4.35, 4350}, {0.001, 1}, {2.0, 2000}, {0.0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Seconds);
        // Has to be set before the page is made, since the page takes its values over at
        // construction.
        Instance().SetDefaultFadeDuration(row.Seconds);
        TSettingsConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.FadeTimeEdit()->Position(), row.Shown);
        EXPECT_EQ(page.FadeTimeEdit()->Edit()->text(), QString::number(row.Shown));
        page.ApplyConfig();
        page.SaveConfig();
        EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("FadeOutDuration")),
                  QString::number(row.Shown));
        // Applying turns the milliseconds back into seconds, 1250 into 1.25. The divisor is a
        // floating-point number because an integer division would give 1.
        EXPECT_DOUBLE_EQ(Instance().GetDefaultFadeDuration(), row.Shown / 1000.0);
    }
}

TEST_F(GeneralOptionPagesTest, TypedNumbersGoIntoTheUpDownClampedAndOtherTextKeepsThePosition)
{
    Instance().SetDefaultFadeDuration(2.0);
    TSettingsConfigPageForm page(nullptr, &Instance());
    // The rows share one page and depend on their order: "fast" is no number and keeps the 1500 of
    // the row before. Empty text counts as 0, and -3 is raised to 0. 99999999999 does not fit a
    // 32-bit integer, but is still clamped to 32000 and not treated as text.
    const struct
    {
        const char* Typed;
        int Position;
    } rows[] = {{"40000", 32000}, {"1500", 1500}, {"fast", 1500}, {"-3", 0}, {"", 0}, {"99999999999", 32000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        Type(page.FadeTimeEdit()->Edit(), QString::fromLatin1(row.Typed));
        EXPECT_EQ(page.FadeTimeEdit()->Position(), row.Position);
    }
    // The clamped number also replaces the typed text, so the edit and the position agree.
    Type(page.FadeTimeEdit()->Edit(), QStringLiteral("40000"));
    EXPECT_EQ(page.FadeTimeEdit()->Edit()->text(), QStringLiteral("32000"));
    page.ApplyConfig();
    page.SaveConfig();
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("FadeOutDuration")),
              QStringLiteral("32000"));
}

TEST_F(GeneralOptionPagesTest, TheSettingsPageWritesEveryKeyAndTheInstanceTakesTheFirstOnes)
{
    Instance().SetEndMonDuration(12.9);
    {
        TSettingsConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.EndMonEdit()->Position(), 12) << "whole seconds, truncated";
        EXPECT_EQ(page.PriorityBox()->count(), 6);
        EXPECT_EQ(page.PriorityBox()->itemText(0), QStringLiteral("Realtime"));
        EXPECT_EQ(page.PriorityBox()->itemText(5), QStringLiteral("Low"));
        // The page shows the process's class (normal, unless the tests run
        // under nice); saving it changes nothing of the process.
        EXPECT_EQ(page.PriorityBox()->currentIndex(), GetProcessPriority());
        // The up-down edits need the signal that Type sends; the plain edits below are only given
        // their text.
        Type(page.EndMonEdit()->Edit(), QStringLiteral("7"));
        page.CustomTextFormatEdit()->setText(QStringLiteral("%artist% - %title%"));
        page.IconFolderEdit()->SetText(QStringLiteral("/srv/icons"));
        Type(page.SearchMinCharsEdit()->Edit(), QStringLiteral("3"));
        Type(page.SearchLimitEdit()->Edit(), QStringLiteral("500"));
        page.ExportFilenameFormatEdit()->setText(QStringLiteral("%title%"));
        page.ApplyConfig();
        page.SaveConfig();
    }
    EXPECT_DOUBLE_EQ(Instance().GetEndMonDuration(), 7.0);
    // RecycleBinSize was not touched here, but is written with the rest. The priority is stored as
    // the same number that serves as the index in the box.
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                       {QStringLiteral("EndMonDuration"), QStringLiteral("PriorityClass"), QStringLiteral("IconFolder"),
                        QStringLiteral("ExportFilenameFormat"), QStringLiteral("RecycleBinSize")}),
              (QStringList{QStringLiteral("7"), QString::number(GetProcessPriority()), QStringLiteral("/srv/icons"),
                           QStringLiteral("%title%"), QStringLiteral("0")}));
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("CustomTextExport"), QStringLiteral("Format")),
              QStringLiteral("%artist% - %title%"));
    EXPECT_EQ(ReadBack(QStringLiteral("gui"), QStringLiteral("DatabaseSearch"),
                       {QStringLiteral("MinChars"), QStringLiteral("Limit")}),
              (QStringList{QStringLiteral("3"), QStringLiteral("500")}));
    // A new page shows what was saved.
    TSettingsConfigPageForm again(nullptr, &Instance());
    EXPECT_EQ(again.SearchLimitEdit()->Position(), 500);
    EXPECT_EQ(again.CustomTextFormatEdit()->text(), QStringLiteral("%artist% - %title%"));
}

TEST_F(GeneralOptionPagesTest, ARefusedPriorityIsShownAndTheProgramGoesOn)
{
    // Only a process with CAP_SYS_NICE may raise its priority; CI runs as
    // root and may, so the refusal is only checked where it happens.
    TSettingsConfigPageForm page(nullptr, &Instance());
    QStringList errors;
    // Collects the message, so the refusal can be checked and no message box holds up the test.
    page.ShowError = [&](const QString& iText) { errors.append(iText); };
    page.PriorityBox()->setCurrentIndex(1);
    page.ApplyConfig();
    if (GetProcessPriority() == 1) {
        // The priority belongs to the whole process and would otherwise stay raised for the tests
        // that follow.
        SetProcessPriority(3);
        GTEST_SKIP() << "the process may raise its priority here";
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.first().isEmpty());
    // The choice is saved although the system refused it, so the file holds 1 while the process
    // keeps its old priority.
    page.SaveConfig();
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("PriorityClass")),
              QStringLiteral("1"));
}

TEST_F(GeneralOptionPagesTest, ALevelStepsByOneToTheNearestWholeNumberHalvesToEven)
{
    // The step is added first and the sum is then rounded, halves to the even number. -23.5 down
    // gives -24.5 and so -24, while -23.5 up gives -22.5 and so -22. -22.5 up gives -21.5, which
    // also rounds to -22. The last row shows that -10000 is no lower limit.
    const struct
    {
        double From;
        int Step;
        double To;
    } rows[] = {{-23.5, -1, -24.0}, {-23.5, 1, -22.0}, {-22.5, 1, -22.0}, {0.25, 1, 1.0},
                {-0.5, 1, 0.0},     {1.5, -1, 0.0},    {2.0, 1, 3.0},     {-10000.0, -1, -10001.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.From);
        EXPECT_DOUBLE_EQ(StepNormalizationLevel(row.From, row.Step), row.To);
    }
}

TEST_F(GeneralOptionPagesTest, NormalizationLevelsAreTypedAsNumbersStepByTheArrowsAndSaveAsNumbers)
{
    {
        TNormalizationConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.MethodBox()->currentText(), QStringLiteral("True Peak (dBTP)")) << "the default method";
        EXPECT_EQ(page.LevelEdit(ltPeak)->text(), QStringLiteral("0.00"));
        EXPECT_EQ(page.LevelEdit(ltTruePeak)->text(), QStringLiteral("-1.00"));
        EXPECT_EQ(page.LevelEdit(ltLoudness)->text(), QStringLiteral("-23.00"));
        Type(page.LevelEdit(ltLoudness), QStringLiteral("-23.5"));
        page.SaveConfig();
        // Compared as a number, so the check does not depend on how many decimals are written.
        EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Normalization"),
                           QStringLiteral("LoudnessTargetLevel")).toDouble(),
                  -23.5);
        // From -23.5 one step down is -24.5, which rounds to the even -24.
        page.LevelDownButton(ltLoudness)->click();
        EXPECT_EQ(page.LevelEdit(ltLoudness)->text(), QStringLiteral("-24.00"));
        Type(page.LevelEdit(ltPeak), QStringLiteral("loud"));
        EXPECT_DOUBLE_EQ(page.Level(ltPeak), 0.0) << "an unparsable text keeps the value";
        // From the default of -1.00 this gives 0, the value expected in the file below.
        page.LevelUpButton(ltTruePeak)->click();
        page.MethodBox()->setCurrentIndex(2);
        page.SaveConfig();
    }
    // The edits show two decimals, but the file gets plain numbers: 0 and not 0.00. The peak level
    // is still 0 because "loud" was not taken over.
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Normalization"),
                       {QStringLiteral("Method"), QStringLiteral("PeakTargetLevel"), QStringLiteral("TruePeakTargetLevel"),
                        QStringLiteral("LoudnessTargetLevel")}),
              (QStringList{QStringLiteral("R128"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("-24")}));
    // A method name that no entry has. The page falls back to the default method, and the stored
    // levels are still read.
    Config().WriteString(QStringLiteral("Kestrova"), QStringLiteral("Normalization"), QStringLiteral("Method"),
                         QStringLiteral("Loudest"));
    TNormalizationConfigPageForm again(nullptr, &Instance());
    EXPECT_EQ(again.MethodBox()->currentIndex(), int(nmTruePeak)) << "an unknown key";
    EXPECT_EQ(again.LevelEdit(ltLoudness)->text(), QStringLiteral("-24.00"));
}

TEST_F(GeneralOptionPagesTest, AnUntickedFadeLimitSavesZeroWhateverTheUpDownShows)
{
    const QString section = QStringLiteral("AutoCue");
    {
        TAutoCueConfigPageForm page(nullptr, &Instance());
        EXPECT_TRUE(page.CueInBox()->isChecked());
        EXPECT_EQ(page.CueInThresholdEdit()->Position(), -200);
        EXPECT_EQ(page.FadeOutThresholdEdit()->Position(), -20);
        EXPECT_FALSE(page.MaxFadeLengthBox()->isChecked()) << "no limit stored";
        page.MaxFadeLengthBox()->setChecked(true);
        Type(page.MaxFadeLengthEdit()->Edit(), QStringLiteral("12"));
        // Below the range of the up-down, so it is clamped and -255 is saved.
        Type(page.FadeOutThresholdEdit()->Edit(), QStringLiteral("-300"));
        page.CueOutBox()->setChecked(false);
        // This page stores its values on save alone; ApplyConfig is not called in this test.
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), section,
                       {QStringLiteral("MaxFadeLength"), QStringLiteral("FadeOutThreshold"), QStringLiteral("CueOutEnabled"),
                        QStringLiteral("CueInEnabled")}),
              (QStringList{QStringLiteral("12"), QStringLiteral("-255"), QStringLiteral("off"), QStringLiteral("on")}));
    TAutoCueConfigPageForm page(nullptr, &Instance());
    EXPECT_TRUE(page.MaxFadeLengthBox()->isChecked()) << "a stored limit ticks the box";
    EXPECT_EQ(page.MaxFadeLengthEdit()->Position(), 12);
    // The up-down still holds 12, but 0 is stored. Zero stands for "no limit" and leaves the box
    // unticked when a page is next opened.
    page.MaxFadeLengthBox()->setChecked(false);
    page.SaveConfig();
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), section, QStringLiteral("MaxFadeLength")), QStringLiteral("0"));
}

TEST_F(GeneralOptionPagesTest, TheAudioEditorKeysAreWrittenByApply)
{
    {
        TAudioEditorConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.ParametersEdit()->text(), QStringLiteral("\"$FILENAME\""));
        EXPECT_TRUE(page.ExecutableEdit()->Text().isEmpty());
        // Takes the place of the file dialog: the browse button puts the returned path into the
        // edit.
        page.ExecutableEdit()->Select = [](const QString&) { return QStringLiteral("/usr/bin/audacity"); };
        page.ExecutableEdit()->BrowseButton()->click();
        page.ParametersEdit()->setText(QStringLiteral("--open \"$FILENAME\""));
        page.SaveConfig();
        // ReadBack gives "<missing>" for a key that is not in the file, which tells it apart from
        // a key with an empty value.
        EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("AudioEditor"), QStringLiteral("Executable")),
                  QStringLiteral("<missing>"))
            << "only Apply writes";
        page.ApplyConfig();
    }
    // These parameters do not begin with a quote and are stored as they are, unlike a value wholly
    // in quotes, which gets a second pair.
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("AudioEditor"),
                       {QStringLiteral("Executable"), QStringLiteral("Parameters")}),
              (QStringList{QStringLiteral("/usr/bin/audacity"), QStringLiteral("--open \"$FILENAME\"")}));
}

TEST_F(GeneralOptionPagesTest, FileManagementOffGreysTheBoxesButTheirValuesAreAppliedAndSaved)
{
    const TRef<TFileManager> manager = MakeInstanceObject<TFileManager>(&Instance());
    // The page takes its values from the instance's file manager, so this has to come before the
    // page is made.
    Instance().SetFileManager(manager.Get());
    {
        TFileManagementConfigPageForm page(nullptr, &Instance());
        EXPECT_TRUE(page.EnabledBox()->isChecked());
        EXPECT_TRUE(page.SettingsGroup()->isEnabled());
        // Two clicks of 128 each, from 0 to 256.
        page.MemoryLimitEdit()->UpButton()->click();
        page.MemoryLimitEdit()->UpButton()->click();
        EXPECT_EQ(page.MemoryLimitEdit()->Position(), 256) << "steps of 128";
        page.OptionsList()->SetMask(TFileManagementOptions{fmoLockFiles}.Mask());
        // The box is clicked three times in all, off, on and off, and the groups have to follow
        // each time. It ends switched off, with the other values still in place.
        page.EnabledBox()->click();
        EXPECT_FALSE(page.SettingsGroup()->isEnabled());
        EXPECT_FALSE(page.OptionsGroup()->isEnabled());
        EXPECT_EQ(page.MemoryLimitEdit()->Position(), 256) << "greyed, kept";
        page.EnabledBox()->click();
        EXPECT_TRUE(page.OptionsGroup()->isEnabled()) << "every click of the box";
        page.EnabledBox()->click();
        page.ApplyConfig();
        page.SaveConfig();
    }
    // Switching off does not hold back the rest: the memory limit and options reach the manager
    // although their groups were greyed.
    EXPECT_FALSE(manager->GetEnabled());
    EXPECT_EQ(manager->GetMemoryFileLimit(), 256);
    EXPECT_EQ(manager->GetOptions(), TFileManagementOptions{fmoLockFiles});
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("FileManagement"),
                       {QStringLiteral("Enabled"), QStringLiteral("MemoryFileLimit"), QStringLiteral("LockFiles"),
                        QStringLiteral("CacheAllFiles")}),
              (QStringList{QStringLiteral("off"), QStringLiteral("256"), QStringLiteral("on"), QStringLiteral("off")}));
    // The instance outlives this test's manager, so the pointer has to be cleared before the local
    // reference goes.
    Instance().SetFileManager(nullptr);
}

TEST_F(GeneralOptionPagesTest, TheGlobalOptionsGoToTheInstanceAndAreSavedFromIt)
{
    Instance().SetOptions(TGlobalOptions{goDebugMode});
    {
        TOptionsConfigPageForm page(nullptr, &Instance());
        // The count and the first and last texts together show that the list has not shifted
        // against the option order.
        EXPECT_EQ(page.OptionsList()->count(), 18);
        EXPECT_EQ(page.OptionsList()->item(0)->text(), QStringLiteral("Regard Start Next marker as EOF"));
        EXPECT_EQ(page.OptionsList()->item(17)->text(), QStringLiteral("Disable History tab in Properties dialog"));
        EXPECT_EQ(page.OptionsList()->Mask(), TGlobalOptions{goDebugMode}.Mask());
        // SetMask replaces the whole set, so goDebugMode is switched off here. The file therefore
        // has to say "off" for it and not keep an earlier "on".
        page.OptionsList()->SetMask(TGlobalOptions{goStartOnAir, goRTLText}.Mask());
        page.ApplyConfig();
        page.SaveConfig();
    }
    EXPECT_EQ(Instance().GetOptions(), (TGlobalOptions{goStartOnAir, goRTLText}));
    EXPECT_EQ(ReadBack(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                       {QStringLiteral("StartOnAir"), QStringLiteral("RTLText"), QStringLiteral("DebugMode")}),
              (QStringList{QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("off")}));
}

} // namespace
