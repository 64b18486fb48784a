/*
 * Checks the aircheck recorder's settings object, its two dialogs and its tool window, from stored
 * values to a finished WAV file. The settings tests write through one object and read back through
 * another or through a dialog's controls, so a value has to survive the whole trip. The window
 * test compares the buttons with the recorder's state after each step, and needs the recorder
 * module initialized before the window is made and finalized after it is gone.
 */
#include "modules/Encoder/Recorders/AircheckRecorderToolWindow.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Exceptions.h"
#include "GUI/Peakmeter.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/Recorders/AircheckRecorderActions.h"
#include "modules/Encoder/Recorders/AircheckRecorderModule.h"
#include "modules/Encoder/Recorders/AircheckRecorderToolWindowConfig.h"
#include "modules/Encoder/Recorders/BaseAircheckRecorderActionConfigForm.h"
#include "modules/Encoder/EncoderEnumerationTables.h"

#include <QAction>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class AircheckRecorderFormsTest : public SourceTestBase
{
protected:
    // The enumeration tables are in place before the settings object is made, and each test starts
    // from untouched defaults because the object is created anew here.
    void SetUp() override
    {
        SourceTestBase::SetUp();
        RegisterEncoderEnumerationTables();
        RegisterActionEnumerationTables();
        RegisterBassAudioEnumerationTables();
        fConfig = MakeInstanceObject<TAircheckRecorderToolWindowConfigObject>(&fInstance);
    }
    // The settings object was made on the base fixture's instance, so it is let go before the base
    // tears down.
    void TearDown() override
    {
        fConfig = nullptr;
        SourceTestBase::TearDown();
    }

    // Gives the format settings held by fConfig itself, not a copy: a format set through this
    // reference is what fConfig stores and what the forms load. The settings must be a
    // TBassFileEncoderSettings, since the cast result is dereferenced directly.
    TBassFileEncoderSettings& Format() const
    {
        return *dynamic_cast<TBassFileEncoderSettings*>(fConfig->GetEncoderSettings().Get());
    }

    TRef<TAircheckRecorderToolWindowConfigObject> fConfig;
};

} // namespace

TEST_F(AircheckRecorderFormsTest, TheSettingsKeepTheirFormatInTheirOwnSectionAndClampTheInput)
{
    EXPECT_EQ(fConfig->GetInputNumber(), 1);
    EXPECT_EQ(fConfig->GetFilenameFormat(), QStringLiteral("%Y%M%D-%h%m%s"));
    EXPECT_EQ(fConfig->GetRemoteID(), QStringLiteral("AIRCHECK"));
    EXPECT_EQ(fConfig->GetObjectClassID(), QStringLiteral("AircheckRecorder"));
    fConfig->SetDefaultFolder(QStringLiteral("/srv/air"));
    fConfig->SetSeparation(2);
    fConfig->SetCueSheetItemTypes({pitMusic});
    Format().SetAudioFormat(effFLAC);
    // Inputs run from 1 to 8. The number is written straight into the stored section, past the
    // setter, so the limit is applied on loading: 0 comes back as 1, 9 as 8, and 4 unchanged.
    const struct
    {
        int Stored;
        int Read;
    } inputs[] = {{0, 1}, {9, 8}, {4, 4}};
    for (const auto& row : inputs) {
        SCOPED_TRACE(row.Stored);
        const TRef<IConfigValues> section = fConfig->GetConfig();
        section->WriteInteger(QStringLiteral("InputNumber"), row.Stored);
        auto loaded = MakeInstanceObject<TAircheckRecorderToolWindowConfigObject>(&fInstance);
        loaded->SetConfig(section.Get());
        EXPECT_EQ(loaded->GetInputNumber(), row.Read);
        EXPECT_EQ(loaded->GetDefaultFolder(), QStringLiteral("/srv/air"));
        EXPECT_EQ(loaded->GetSeparation(), 2);
        EXPECT_EQ(loaded->GetCueSheetItemTypes(), TPlaylistItemTypes{pitMusic});
        EXPECT_EQ(loaded->GetEncoderSettings()->GetAudioFormat(), effFLAC) << "the format's keys are in the same section";
    }
}

TEST_F(AircheckRecorderFormsTest, TheDialogEditsTheSettingsAndRefusesASeparationThatIsNoNumber)
{
    fConfig->SetInputNumber(3);
    fConfig->SetSeparation(2);
    Format().SetAudioFormat(effMP3);
    TAircheckRecorderToolWindowConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(fConfig.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure Aircheck Recorder"));
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Cue Sheet"));
    EXPECT_EQ(form.InputCombo()->currentText(), QStringLiteral("Aircheck Input 3"));
    EXPECT_EQ(form.SeparationEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(form.FormatSummaryLabel()->text(), Format().GetSummary());
    EXPECT_EQ(form.FilenameFormatEdit()->text(), QStringLiteral("%Y%M%D-%h%m%s"));

    // The separation must be a whole number. Save throws on "1.5", and the 2 set at the start is
    // still there afterwards.
    form.SeparationEdit()->setText(QStringLiteral("1.5"));
    EXPECT_THROW(form.Save(fConfig.Get()), EConvertError);
    EXPECT_EQ(fConfig->GetSeparation(), 2) << "nothing saved";

    form.SeparationEdit()->setText(QStringLiteral("5"));
    // The list starts at input 1, so index 7 is saved as input 8.
    form.InputCombo()->setCurrentIndex(7);
    form.FolderEdit()->setText(QStringLiteral("/srv/air"));
    form.CueSheetCheck()->setChecked(true);
    form.EncoderSettings()->SetAudioFormat(effWAV16);
    // The format was changed on the settings object rather than through a control, so the test
    // itself asks for the summary to be refreshed.
    form.FormatChanged();
    EXPECT_EQ(form.FormatSummaryLabel()->text(), form.EncoderSettings()->GetSummary());
    form.Save(fConfig.Get());
    EXPECT_EQ(fConfig->GetSeparation(), 5);
    EXPECT_EQ(fConfig->GetInputNumber(), 8);
    EXPECT_EQ(fConfig->GetDefaultFolder(), QStringLiteral("/srv/air"));
    EXPECT_TRUE(fConfig->GetCueSheetEnabled());
    EXPECT_EQ(fConfig->GetEncoderSettings()->GetAudioFormat(), effWAV16);
}

TEST_F(AircheckRecorderFormsTest, TheActionDialogEditsTheRemoteID)
{
    auto action = MakeInstanceObject<TAircheckRecorderPauseAction>(&fInstance);
    TBaseAircheckRecorderActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.RemoteIDEdit()->text(), QStringLiteral("AIRCHECK"));
    form.RemoteIDEdit()->setText(QStringLiteral("STUDIO2"));
    form.Save(action.Get());
    // The remote ID is the first word of the command and the action supplies the second, so
    // editing the ID alone turns the pause command into "STUDIO2 OFF".
    EXPECT_EQ(action->Command(), QStringLiteral("STUDIO2 OFF"));
}

TEST_F(AircheckRecorderFormsTest, TheWindowsButtonsFollowTheRecording)
{
    // The module's inputs record the silent device.
    auto module = MakeInstanceObject<TAircheckRecorderModule>(&fInstance);
    module->Initialize();
    fConfig->SetDefaultFolder(Path(QStringLiteral("air")));
    fConfig->SetFilenameFormat(QStringLiteral("show"));
    fConfig->SetRemoteID(QStringLiteral("STUDIO"));
    Format().SetAudioFormat(effWAV16);
    {
        // The window lives in a block of its own: leaving it destroys the window, which has to
        // happen before the file is looked for and before the module is finalized.
        TAircheckRecorderToolWindowForm window(nullptr, nullptr, &fInstance);
        window.ApplyConfig(fConfig.Get());
        EXPECT_EQ(window.Recorder()->GetRemoteID(), QStringLiteral("STUDIO"));
        const auto enabled = [&] {
            QString text;
            // A disabled button gives "-" even when it is lit. That is why the paused state below
            // reads "E--E" and the lit Pause button is asked for separately.
            for (TAircheckRecorderToolbarButton button : {artbRecord, artbPause, artbOpen, artbClose})
                text += window.Button(button)->isEnabled() ? (window.Button(button)->isChecked() ? u'L' : u'E') : u'-';
            return text;
        };
        // Record, Pause, Open, Close: E enabled, L enabled and lit, - disabled.
        EXPECT_EQ(enabled(), QStringLiteral("--E-"));
        EXPECT_TRUE(window.FilenamePanel()->text().isEmpty());
        EXPECT_EQ(window.Button(artbRecord)->toolTip(), QStringLiteral("Record"));

        // Opening creates the file but records nothing yet: the recorder is paused, the panel
        // shows a length of 0:00 and the meter is muted.
        window.DoExecuteCommand(QStringLiteral("OPEN"));
        ASSERT_EQ(window.Recorder()->GetState(), asPaused);
        EXPECT_EQ(enabled(), QStringLiteral("E--E"));
        EXPECT_TRUE(window.Button(artbPause)->isChecked());
        EXPECT_EQ(window.FilenamePanel()->text(), QStringLiteral("(0:00) show.wav"));
        EXPECT_TRUE(window.Meter()->GetMuted());

        window.StartRecording();
        // While recording only Pause can be pressed; Close comes back once the recorder is paused.
        EXPECT_EQ(enabled(), QStringLiteral("-E--"));
        EXPECT_FALSE(window.Meter()->GetMuted());
        window.PauseRecording(true);
        EXPECT_EQ(window.Recorder()->GetState(), asPaused);
        // Recording is resumed so that the window is destroyed in the middle of a recording, the
        // harder case for completing the file.
        window.StartRecording();
    }
    // Closing the window completes the file.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("air/show.wav"))));
    module->Finalize();
}
