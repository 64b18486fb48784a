/*
 * Drives the mixdown dialog and the module's interactive command with their modal prompts replaced
 * by overrides that record the call and answer for the user. A test sets the dialog's widgets,
 * calls Start, ChangeFormat or reject, and then checks the widgets, the options, the rendered file
 * or the saved settings. The fixture puts one ini file configuration on the instance, so a second
 * dialog in the same test reads what the first one saved. For the module, questions, messages and
 * dialogs go into one journal, which lets a test check their order as well.
 */
#include "modules/Mixdown/BassMixdown.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/Mixdown/MixdownModule.h"
#include "modules/Mixdown/MixdownTestSupport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The dialog without its modal parts: the format dialog picks Ogg Vorbis,
// the save dialog is cancelled, messages are kept.
class TTestMixdownForm final : public TBassMixdownForm
{
public:
    using TBassMixdownForm::TBassMixdownForm;
    QStringList Messages;
    int SaveDialogs = 0;

protected:
    // Changes the form's own options and returns true, as an accepted dialog would; ChangeFormat
    // then takes the new extension and summary from there.
    bool RunEncoderSettingsForm() override
    {
        Options().EncoderSettings->SetAudioFormat(effOgg);
        return true;
    }
    // False means cancelled, and the file name parameter stays untouched. The count shows that the
    // dialog was asked for at all.
    bool RunSaveDialog(const QString&, const QString&, QString&) override
    {
        ++SaveDialogs;
        return false;
    }
    void ShowMessage(const QString& iText) override { Messages.append(iText); }
};

// Confirm returns Answer, so a test plays the user by setting it before the command runs.
class TTestMixdownModule final : public TMixdownModule
{
public:
    using TMixdownModule::TMixdownModule;
    QStringList Journal;
    bool Answer = true;

protected:
    // Being protected, it rules out local variables of this class in the tests; they hold the
    // module through a TRef.
    ~TTestMixdownModule() override = default;
    bool Confirm(const QString& iQuestion) override
    {
        Journal.append(QStringLiteral("ask ") + iQuestion);
        return Answer;
    }
    void ShowMessage(const QString& iText) override { Journal.append(QStringLiteral("message ") + iText); }
    // Records how many items reach the dialog, which shows what the filtering left.
    void RunDialog(IPlaylist* iPlaylist) override
    {
        Journal.append(QStringLiteral("dialog %1").arg(iPlaylist->GetCount()));
    }
};

class BassMixdownTest : public MixdownTestBase
{
protected:
    void SetUp() override
    {
        MixdownTestBase::SetUp();
        fConfig = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
    }
    // Undoes SetUp in reverse: the instance lets go of the configuration before the fixture drops
    // its reference, and the base goes last.
    void TearDown() override
    {
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        MixdownTestBase::TearDown();
    }

    QString Setting(const QString& iKey)
    {
        return fConfig->ReadString(QStringLiteral("preferences"), QStringLiteral("Mixdown"), iKey, QStringLiteral("<none>"));
    }

    // Row numbers of the checked entries; in the region list the row is the region's number, with
    // row 0 as the common region.
    static QList<int> Checked(const QListWidget* iList)
    {
        QList<int> rows;
        for (int i = 0; i < iList->count(); ++i)
            if (iList->item(i)->checkState() == Qt::Checked)
                rows.append(i);
        return rows;
    }

    TRef<IConfiguration> fConfig;
};

TEST_F(BassMixdownTest, AFreshConfigurationMixesTheCommonRegionAtTheSystemRateWithoutCueSheet)
{
    TTestMixdownForm form(nullptr, &fInstance, nullptr, TwoSongs().Get());
    EXPECT_EQ(Checked(form.RegionList()), QList<int>{0});
    EXPECT_EQ(form.RegionList()->count(), 256);
    EXPECT_EQ(form.RegionList()->item(0)->text(), QStringLiteral("Common"));
    EXPECT_FALSE(form.CueSheetBox()->isChecked());
    EXPECT_FALSE(form.Options().CreateCueSheet);
    EXPECT_EQ(form.Options().SampleRate, fInstance.GetSystemSampleRate());
    EXPECT_EQ(form.SampleRateEdit()->text(), QString::number(fInstance.GetSystemSampleRate()));
    EXPECT_EQ(form.FormatLabel()->text(), form.Options().EncoderSettings->GetSummary());
    // Every item type starts out checked for the cue sheet.
    EXPECT_EQ(Checked(form.CueSheetItemTypeList()).size(), form.CueSheetItemTypeList()->count());
    // The first show asks for the output file at once.
    form.show();
    EXPECT_EQ(form.SaveDialogs, 1);
}

// Only the extension is replaced; folder and base name stay.
TEST_F(BassMixdownTest, AnotherFormatChangesTheExtensionOfTheFileName)
{
    TTestMixdownForm form(nullptr, &fInstance, nullptr, TwoSongs().Get());
    form.FilenameEdit()->setText(Path(QStringLiteral("show.mp3")));
    form.ChangeFormat();
    EXPECT_EQ(form.FilenameEdit()->text(), Path(QStringLiteral("show.ogg")));
    EXPECT_EQ(form.FormatLabel()->text(), form.Options().EncoderSettings->GetSummary());
}

// Start gives up after the message: the result stays 0, so the dialog is not closed, and Cancel
// remains usable.
TEST_F(BassMixdownTest, StartWithoutAFileNameAsksForOne)
{
    TTestMixdownForm form(nullptr, &fInstance, nullptr, TwoSongs().Get());
    form.Start();
    EXPECT_EQ(form.Messages, QStringList{QStringLiteral("Please select an output file first.")});
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.CancelButton()->isEnabled());
}

TEST_F(BassMixdownTest, StartRendersAndCloses)
{
    TTestMixdownForm form(nullptr, &fInstance, nullptr, TwoSongs().Get());
    // Start takes the rate from the edit field as it stands; the check at the end reads it from
    // the rendered file, not from the options.
    form.SampleRateEdit()->setText(QStringLiteral("22050"));
    form.FilenameEdit()->setText(Path(QStringLiteral("dialog.mp3")));
    form.Start();
    EXPECT_EQ(form.Messages, QStringList{QStringLiteral("Mixdown created successfully.")});
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(Probe(Path(QStringLiteral("dialog.mp3")), QStringLiteral("stream=sample_rate")), QStringLiteral("22050"));
}

TEST_F(BassMixdownTest, SettingsAreSavedWhenTheDialogGoesEvenAfterCancel)
{
    {
        // The enclosing block destroys this dialog before the settings are read, since they need
        // not be saved any earlier than that. reject() shows that cancelling does not discard
        // them.
        TTestMixdownForm form(nullptr, &fInstance, nullptr, TwoSongs().Get());
        // Region 0 is checked by default, so with these rows the set is 0, 1, 2, 3 and 7. It is
        // saved with the run shortened, as "0-3, 7".
        for (const int row : {1, 2, 3, 7})
            form.RegionList()->item(row)->setCheckState(Qt::Checked);
        form.CueSheetBox()->setChecked(true);
        form.CueSheetItemTypeList()->item(0)->setCheckState(Qt::Unchecked);
        form.SampleRateEdit()->setText(QStringLiteral("32000"));
        form.ChangeFormat();
        form.reject();
    }
    EXPECT_EQ(Setting(QStringLiteral("Regions")), QStringLiteral("0-3, 7"));
    EXPECT_EQ(Setting(QStringLiteral("CueSheet")), QStringLiteral("on"));
    EXPECT_EQ(Setting(QStringLiteral("Samplerate")), QStringLiteral("32000"));
    EXPECT_EQ(Setting(QStringLiteral("AudioFormat")), QStringLiteral("Ogg"));
    // Row 0 of the item types was unchecked above, so its name must be absent from the saved list.
    EXPECT_FALSE(Setting(QStringLiteral("CueSheetItemTypes")).contains(QStringLiteral("Unknown")));

    // A new dialog on the same configuration has to turn the saved texts back into the same state,
    // "0-3, 7" into five checked rows.
    TTestMixdownForm again(nullptr, &fInstance, nullptr, TwoSongs().Get());
    EXPECT_EQ(Checked(again.RegionList()), (QList<int>{0, 1, 2, 3, 7}));
    EXPECT_TRUE(again.CueSheetBox()->isChecked());
    EXPECT_EQ(again.Options().SampleRate, 32000);
    EXPECT_EQ(again.Options().EncoderSettings->GetAudioFormat(), effOgg);
    EXPECT_EQ(again.CueSheetItemTypeList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(again.CueSheetItemTypeList()->item(1)->checkState(), Qt::Checked);
}

TEST_F(BassMixdownTest, TheInteractiveCommandAsksAboutUnsuitableItemsFirst)
{
    // The fake item cannot be mixed down; the question lists it by its title.
    const TRef<TFakePlaylistItem> note = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    note->SetTitle(QStringLiteral("A note"));
    const QString question = QStringLiteral("ask The following items are not suitable for mixdown:\r\n\r\n"
                                            "A note\r\n\r\nIgnore them and continue?");
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        playlist->Add(note.Get());
        const TRef<TTestMixdownModule> module = MakeInstanceObject<TTestMixdownModule>(&fInstance);
        module->MixdownPlaylistInteractive(playlist.Get());
        // Once the note is ignored nothing is left, so a message follows the question and no
        // dialog opens.
        EXPECT_EQ(module->Journal, (QStringList{question, QStringLiteral("message Playlist is empty.")}));
    }
    {
        const TRef<IPlaylist> playlist = TwoSongs();
        playlist->Add(note.Get());
        const TRef<TTestMixdownModule> module = MakeInstanceObject<TTestMixdownModule>(&fInstance);
        // Refusing ends the command right after the question, with neither message nor dialog.
        module->Answer = false;
        module->MixdownPlaylistInteractive(playlist.Get());
        EXPECT_EQ(module->Journal, QStringList{question});
        module->Answer = true;
        module->Journal.clear();
        module->MixdownPlaylistInteractive(playlist.Get());
        // Three items less the note: the dialog gets the two songs.
        EXPECT_EQ(module->Journal, (QStringList{question, QStringLiteral("dialog 2")}));
    }
}

} // namespace
