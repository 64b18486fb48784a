/*
 * Drives the recorder window without a user, through its actions, its text commands and direct
 * calls, and checks the players, envelopes, takes, labels and buttons that result. Errors and
 * confirmation questions go into lists of the fixture instead of dialogs, so a test can check what
 * was asked and choose the answer. The run-mode functions get a callback in place of the dialog
 * loop; its return value is the dialog result they act on. Items handed to a window are cloned,
 * and only the run-mode functions carry a take back to the caller's items and playlist.
 */
#include "VTTestSupport.h"

#include "Classes/Config/PredefinedColor.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SystemTools.h"
#include "Foundation/TickCount.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/Peakmeter.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/SourceControlIntf.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/VoiceTracking/VTMainWindow.h"
#include "modules/VoiceTracking/VTRecorderForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Prepares the module and the message listener for each test. Forms made by Recorder keep a
// pointer to the fixture, so they must be gone before the test object is.
class VTRecorderFormTest : public VTTestBase
{
protected:
    void SetUp() override
    {
        VTTestBase::SetUp();
        UseModule();
        // Error texts are collected so that a failed player load can be printed by the assertion
        // that trips over it.
        TVTRecorderForm::ErrorHandler() = [this](QWidget*, const QString& iText) { fErrors.append(iText); };
        // Built here and not as a plain member, because it needs the dispatcher of the prepared
        // instance.
        fVolumes.emplace(fInstance.Dispatcher());
        fInstance.Dispatcher().SubscribeToMessage(fVolumes->Handle(), MSG_VT_VOLUME);
    }

    void TearDown() override
    {
        // The listener goes before the base class takes down what it was set up on.
        fVolumes.reset();
        VTTestBase::TearDown();
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override { UseRoutingMixers(ioConstructors); }

    // Builds a window directly, not through OpenVoiceTrackRecorder, so TVTRecorderForm::Active
    // does not name it and several may exist. Either item may be null, which leaves that slot
    // without a player. The caller owns the form.
    std::unique_ptr<TVTRecorderForm> Recorder(IPlaylistItem* iA, IPlaylistItem* iB)
    {
        auto form = std::make_unique<TVTRecorderForm>(nullptr, &fInstance, nullptr, iA, iB);
        form->Confirm = [this](const QString& iText, bool) {
            fQuestions.append(iText);
            // Read when the question is asked, so a test can change the answer after the form was
            // built.
            return fAnswer;
        };
        return form;
    }

    QStringList fErrors;
    QStringList fQuestions;
    bool fAnswer = true;
    std::optional<TPostRecorder> fVolumes;
};

TEST_F(VTRecorderFormTest, OnlyOneRecorderOpensAtATime)
{
    // The test owns this window. Deleting it further down is what clears Active and ends voice
    // tracking.
    TVTRecorderForm* first = OpenVoiceTrackRecorder(nullptr, &fInstance, nullptr, nullptr, nullptr);
    ASSERT_EQ(TVTRecorderForm::Active(), first);
    EXPECT_TRUE(fVT->IsStarted());
    // The first round tries the plain open function, the second the run-mode one; both have to
    // throw the same message while a window is active.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0) {
                OpenVoiceTrackRecorder(nullptr, &fInstance, nullptr, nullptr, nullptr);
            } else {
                TRef<IFilePlaylistItem> voice;
                RunVoiceTrackRecorder(&fInstance, nullptr, fFactory->CreatePlaylist().Get(), nullptr, nullptr, voice,
                                      [](TVTRecorderForm&) { return int(QDialog::Rejected); });
            }
            ADD_FAILURE() << "a second recorder opened";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), cVTAlreadyActive);
        }
    }
    // A window the active reference does not name leaves it alone when it goes.
    Recorder(nullptr, nullptr).reset();
    EXPECT_EQ(TVTRecorderForm::Active(), first);
    delete first;
    EXPECT_EQ(TVTRecorderForm::Active(), nullptr);
    EXPECT_FALSE(fVT->IsStarted());
}

TEST_F(VTRecorderFormTest, VolumeCommandsSetTheSlotAndAnnounceTheChange)
{
    const TRef<IPlaylistItem> a = Tone(QStringLiteral("A"), 30);
    auto form = Recorder(a.Get(), nullptr);
    ASSERT_TRUE(form->SourceControl(TVTSlot::slotA)) << fErrors.join(u'\n').toStdString();
    // Opening the window can announce volumes of its own, so only messages after this point are
    // judged.
    const qsizetype before = fVolumes->Messages().size();
    struct Row
    {
        const char* Command;
        bool Handled;
        float Level;
    };
    // The rows build on each other. The first sets -12.5 dB, the second is refused for its zero
    // denominator and leaves that level, and the third is handled but limited to 0 dB.
    const Row rows[] = {{"VT PLAYER A VOLUME -12.5", true, -12.5f},
                        {"VT PLAYER A VOLUME 3/0", false, -12.5f},
                        {"VT PLAYER A VOLUME 999", true, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Command);
        EXPECT_EQ(form->ExecuteCommand(QLatin1String(row.Command)), row.Handled);
        EXPECT_NEAR(form->SlotVolume(TVTSlot::slotA), row.Level, 0.001);
    }
    // With vtoAdjustPlayerVolume the player's gain follows.
    EXPECT_NEAR(form->SourceControl(TVTSlot::slotA)->GetVolume(), 0.0f, 0.001);
    // Three commands give two messages, since the refused one announces nothing.
    ASSERT_TRUE(fVolumes->WaitForCount(before + 2));
    const QList<TMessageRec> messages = fVolumes->Messages().mid(before);
    ASSERT_EQ(messages.size(), 2);
    // The message carries the player, the level and the source of the change, in that order.
    EXPECT_EQ(messages[0].Data.value(0).toString(), QStringLiteral("A"));
    EXPECT_FLOAT_EQ(messages[0].Data.value(1).toFloat(), -12.5f);
    EXPECT_EQ(messages[0].Data.value(2).toString(), QStringLiteral("REMOTE"));
}

TEST_F(VTRecorderFormTest, RecordingWritesFaderPointsAndMakesATake)
{
    const TRef<IPlaylistItem> a = Tone(QStringLiteral("A"), 30);
    const TRef<IPlaylistItem> b = Tone(QStringLiteral("B"), 30);
    auto form = Recorder(a.Get(), b.Get());
    ASSERT_TRUE(form->SourceControl(TVTSlot::slotA) && form->SourceControl(TVTSlot::slotB))
        << fErrors.join(u'\n').toStdString();
    // A is cued the preroll before its end.
    EXPECT_NEAR(form->SourceControl(TVTSlot::slotA)->GetPosition(), 20.0, 0.05);
    // Set before recording starts, so that the envelope has to take the level over from the fader.
    form->SetSlotVolume(TVTSlot::slotA, QStringLiteral("GUI"), -6);
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("VT RECORD START")));
    ASSERT_TRUE(form->IsRecording());
    const double start = form->RecordStartPos();
    // Read just after A started: a loaded machine may have played a little.
    EXPECT_NEAR(start, 20.0, 1.0);
    IEnvelope* envelopeA = form->RecorderEnvelope(TVTSlot::slotA);
    // The envelope opens with 0 dB and reaches the fader's -6 dB 10 ms after the start: for a
    // start at 20.0 the second point lies at 20.01. That point is the last so far and carries the
    // end tag.
    ASSERT_EQ(envelopeA->GetCount(), 2);
    EXPECT_DOUBLE_EQ(envelopeA->GetItem(0)->GetValue(), 0);
    EXPECT_DOUBLE_EQ(envelopeA->GetItem(1)->GetPosition(), start + 0.01);
    EXPECT_DOUBLE_EQ(envelopeA->GetItem(1)->GetValue(), -6);
    EXPECT_EQ(envelopeA->GetItem(1)->GetTag(), cVTEndTag);
    // B starts once, a moment into the recording; its controls do nothing
    // else while recording.
    const quint64 recordStart = TickCount64();
    ASSERT_TRUE(WaitFor([&] { return TickCount64() >= recordStart + 20; }));
    form->ExecuteAction(TVTAction::vaStartB);
    form->ExecuteAction(TVTAction::vaStopB);
    // Still playing shows that the stop just before was ignored.
    EXPECT_EQ(form->SourceControl(TVTSlot::slotB)->GetState(), scsPlaying);
    form->SampleEnvelopes();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("VT RECORD STOP")));
    EXPECT_FALSE(form->IsRecording());
    ASSERT_EQ(form->Takes().size(), 1);
    EXPECT_EQ(form->TakeList()->topLevelItem(0)->text(0), QStringLiteral("Take 1"));
    EXPECT_TRUE(form->Button(QStringLiteral("SAVE"))->isEnabled());
    // A went back to where the recording started.
    EXPECT_NEAR(form->SourceControl(TVTSlot::slotA)->GetPosition(), start, 0.05);
    const TVTTake& take = form->Takes().first();
    EXPECT_GT(take.ItemVT->GetCuePosition(ptStartNext), 0.0);
    // Cue points are kept to the millisecond; a loaded machine may have
    // started the recording a block into A.
    EXPECT_NEAR(take.ItemA->GetCuePosition(ptStartNext), start, 0.0005);
    // The items handed in are untouched.
    EXPECT_DOUBLE_EQ(a->GetCuePosition(ptStartNext), 0);
    // Cue points and fader moves went to the take's clone of A, so the item handed in has no
    // envelope points.
    EXPECT_EQ(a->GetVolumeEnvelope()->GetCount(), 0);

    // One take is saved without the question.
    bool succeeded = false;
    form->OnSuccess = [&] { succeeded = true; };
    // The title has to be in the field before saving, which copies it to the final voice item.
    form->TitleEdit()->setText(QStringLiteral("Link"));
    form->ExecuteCommand(QStringLiteral("VT SAVE"));
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(fQuestions.isEmpty());
    // The final items exist only after a successful save; a refused one leaves them null, as the
    // next test shows.
    ASSERT_TRUE(form->FinalItemMic());
    EXPECT_EQ(form->FinalItemVT()->GetTitle(), QStringLiteral("Link"));
    // The recording still has a ram: name here. A file in the output folder appears only when the
    // run-mode function is used.
    EXPECT_TRUE(form->FinalItemMic()->GetFilename().startsWith(QStringLiteral("ram:VoiceTrack-{")));
}

TEST_F(VTRecorderFormTest, WithoutItemsOnlyTheMicrophoneRecords)
{
    auto form = Recorder(nullptr, nullptr);
    EXPECT_FALSE(form->Button(QStringLiteral("A START"))->isEnabled());
    EXPECT_FALSE(form->Button(QStringLiteral("B START"))->isEnabled());
    // Closing with nothing recorded asks nothing.
    form->ExecuteAction(TVTAction::vaRecordStart);
    // Without A there is no position to record from, and -1 says so.
    EXPECT_DOUBLE_EQ(form->RecordStartPos(), -1);
    form->ExecuteAction(TVTAction::vaRecordStop);
    // Starting again after a take needs no confirmation; the first take stays in the list.
    form->ExecuteAction(TVTAction::vaRecordStart);
    form->ExecuteAction(TVTAction::vaRecordStop);
    ASSERT_EQ(form->Takes().size(), 2);
    EXPECT_FALSE(form->Takes()[0].ItemA);
    // Two takes: SAVE asks which, and No keeps the window without a result.
    fAnswer = false;
    // Save offers the newest take. The refusal must leave both the takes and the window as they
    // are, so that cancelling can still ask about them.
    form->Save();
    ASSERT_EQ(fQuestions.size(), 1);
    EXPECT_EQ(fQuestions[0], QStringLiteral("Use Take 2 and save? This will discard all other takes."));
    EXPECT_FALSE(form->FinalItemMic());
    form->CancelWindow();
    // The list keeps growing over the life of the fixture, so the second question is at index 1.
    ASSERT_EQ(fQuestions.size(), 2);
    EXPECT_EQ(fQuestions[1], QStringLiteral("Cancel Voice Tracking? This will discard all recorded takes."));
}

TEST_F(VTRecorderFormTest, ClosingWithoutTakesAsksNothing)
{
    auto form = Recorder(nullptr, nullptr);
    form->CancelWindow();
    EXPECT_TRUE(fQuestions.isEmpty());
}

TEST_F(VTRecorderFormTest, EditStartsThePreviewAtAsEndOnItsOwnTimeLine)
{
    const TRef<IPlaylistItem> a = Tone(QStringLiteral("A"), 30);
    // A begins 4 s into its file, so position 20 in the file becomes 20 - 4 = 16 on the preview's
    // time line.
    a->SetCuePosition(ptCueIn, 4);
    auto form = Recorder(a.Get(), nullptr);
    // Neither start value can pass the checks below, so a mix editor that was not called is
    // noticed.
    double playFrom = -1;
    int items = 0;
    // Stands in for the editor window and keeps only the playlist's length and the position to
    // play from.
    form->ShowMixEditor = [&](IPlaylist* iPlaylist, double, double, double iFrom) {
        items = iPlaylist->GetCount();
        playFrom = iFrom;
    };
    form->ExecuteAction(TVTAction::vaRecordStart);
    form->ExecuteAction(TVTAction::vaRecordStop);
    form->ExecuteCommand(QStringLiteral("VT EDIT"));
    // The take's A and the voice; there is no B to add.
    EXPECT_EQ(items, 2);
    // The take's A ends where the recording started (20 s, the preroll
    // before its end); on the preview's time line that is 4 s earlier.
    EXPECT_NEAR(playFrom, 16.0, 0.05);
}

TEST_F(VTRecorderFormTest, TheRunModeRoutineInsertsTheEncodedVoiceAfterA)
{
    fVT->SetOutputFolder(Path(QStringLiteral("Tracks")));
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    const TRef<IPlaylistItem> a = Tone(QStringLiteral("A"), 30);
    const TRef<IPlaylistItem> b = Tone(QStringLiteral("B"), 30);
    playlist->Add(a.Get());
    playlist->Add(b.Get());
    // Filled by the call with the item that was inserted, so the test can find its file.
    TRef<IFilePlaylistItem> voice;
    const bool saved = RunVoiceTrackRecorder(&fInstance, nullptr, playlist.Get(), a.Get(), b.Get(), voice,
                                             [](TVTRecorderForm& ioForm) {
                                                 ioForm.ExecuteAction(TVTAction::vaRecordStart);
                                                 ioForm.ExecuteAction(TVTAction::vaRecordStop);
                                                 ioForm.Save();
                                                 // Save sets the dialog result. The function inserts
                                                 // the voice only if this return value reports
                                                 // success.
                                                 return ioForm.result();
                                             });
    ASSERT_TRUE(saved);
    EXPECT_EQ(TVTRecorderForm::Active(), nullptr);
    ASSERT_EQ(playlist->GetCount(), 3);
    // The two pointers are of different interfaces, so the voice is queried for the playlist's
    // interface before they are compared. Index 1 puts it between A and B.
    EXPECT_EQ(playlist->GetItem(1).Get(), Query<IPlaylistItem>(voice.Get()).Get());
    EXPECT_TRUE(QFile::exists(voice->GetFilename()));
    EXPECT_TRUE(voice->GetFilename().startsWith(Path(QStringLiteral("Tracks/VoiceTrack-{"))));
    // A was assigned from the take.
    EXPECT_GT(a->GetCuePosition(ptStartNext), 0.0);
}

} // namespace

namespace {

TEST_F(VTRecorderFormTest, TheRunModeSavesBesideTheGivenFile)
{
    fVT->SetOutputFolder(Path(QStringLiteral("Tracks")));
    QStringList messages;
    const auto message = [&](const QString& iText, bool) { messages.append(iText); };
    // Records one take and saves it, which needs no confirmation because there is only one.
    const auto record = [](TVTRecorderForm& ioForm) {
        ioForm.ExecuteAction(TVTAction::vaRecordStart);
        ioForm.ExecuteAction(TVTAction::vaRecordStop);
        ioForm.Save();
        return ioForm.result();
    };
    // Exactly one file name is accepted. None and two both end in the usage message, before any
    // window opens.
    EXPECT_FALSE(RunVoiceTrackMode(&fInstance, {}, record, message));
    EXPECT_FALSE(RunVoiceTrackMode(&fInstance, {QStringLiteral("a.kvp"), QStringLiteral("b.kvp")}, record, message));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Usage: -mode vt <playlist filename>"));
    EXPECT_FALSE(RunVoiceTrackMode(&fInstance, {Path(QStringLiteral("missing.kvp"))}, record, message));
    ASSERT_EQ(messages.size(), 3);
    // The reason after the colon comes from the failed load, so only the fixed beginning is
    // compared.
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Error loading ") + Path(QStringLiteral("missing.kvp")) + ": "));

    const TRef<IPlaylist> show = fFactory->CreatePlaylist();
    show->Add(Tone(QStringLiteral("A"), 30).Get());
    show->Add(Tone(QStringLiteral("B"), 30).Get());
    const QString file = Path(QStringLiteral("show.kvp"));
    show->SaveToFile(file);
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The bytes are kept to prove that the run writes a new file and does not touch the given one.
    const QByteArray before = original.readAll();
    original.close();
    ASSERT_TRUE(RunVoiceTrackMode(&fInstance, {file}, record, message)) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    // The suffix is added to the whole name, extension included: show.kvp gives show.kvp-vt.kvp.
    const TRef<IPlaylist> saved = fFactory->CreatePlaylistFromFile(file + QStringLiteral("-vt.kvp"));
    ASSERT_EQ(saved->GetCount(), 3);
    EXPECT_EQ(saved->GetItem(0)->GetTitle(), QStringLiteral("A"));
    EXPECT_EQ(saved->GetItem(1)->GetItemType(), pitVoice);
    EXPECT_EQ(saved->GetItem(2)->GetTitle(), QStringLiteral("B"));
    // Cancelled: nothing is saved.
    QFile::remove(file + QStringLiteral("-vt.kvp"));
    // The earlier result was removed just above, so a file found after this call could only come
    // from the cancelled run.
    EXPECT_FALSE(RunVoiceTrackMode(&fInstance, {file}, [](TVTRecorderForm&) { return int(QDialog::Rejected); },
                                   message));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-vt.kvp")));
}

} // namespace

namespace {

TEST_F(VTRecorderFormTest, TheRecorderTakesOverTheCartwallOnlyWithTheCartwallModule)
{
    // Starts in a mode other than oamVT, so both the takeover and the return to it can be seen.
    const TRef<TFakeCartwallControl> cartwall = MakeRef<TFakeCartwallControl>(oamPFL);
    fModules->Add(MakeInstanceObject<TFakePlayoutModule>(
                      &fInstance, MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{}, cartwall))
                      .Get());
    Recorder(nullptr, nullptr).reset();
    EXPECT_EQ(cartwall->GetOnAirMode(), oamPFL);
    fModules->Add(MakeInstanceObject<TVTCartwallModule>(&fInstance).Get());
    {
        // The inner block closes the window, which is what hands the mode back.
        auto form = Recorder(nullptr, nullptr);
        EXPECT_EQ(cartwall->GetOnAirMode(), oamVT);
    }
    // Closed, the cartwall gets its mode back.
    EXPECT_EQ(cartwall->GetOnAirMode(), oamPFL);
    // Option off: the cartwall stays as it is.
    fVT->SetOptions({});
    Recorder(nullptr, nullptr).reset();
    EXPECT_EQ(cartwall->GetOnAirMode(), oamPFL);
}

} // namespace

namespace {

TEST_F(VTRecorderFormTest, EachRowShowsItsItemItsLevelsAndItsProgress)
{
    const TRef<IPlaylistItem> a = Tone(QStringLiteral("A"), 30);
    const TRef<IPlaylistItem> b = Tone(QStringLiteral("B"), 30);
    // With the ramp at 4.5 s, B moved to 2.0 shows R and the 2.5 s left to it. Moved to 6.0 it is
    // past the ramp and shows + and its position.
    b->SetCuePosition(ptRamp1, 4.5);
    auto form = Recorder(a.Get(), b.Get());
    ASSERT_TRUE(form->SourceControl(TVTSlot::slotA) && form->SourceControl(TVTSlot::slotB))
        << fErrors.join(u'\n').toStdString();
    // The waveforms show the window's clones, never the items handed in.
    for (const auto& [slot, item] : {std::pair{TVTSlot::slotA, a}, std::pair{TVTSlot::slotB, b}}) {
        IPlaylistItem* shown = form->Waveform(slot)->GetItem();
        ASSERT_NE(shown, nullptr);
        // Another object with the same title: the window works on a clone, so edits in it cannot
        // reach the playlist's item.
        EXPECT_NE(shown, item.Get());
        EXPECT_EQ(shown->GetTitle(), item->GetTitle());
        EXPECT_NE(form->Peakmeter(slot)->LevelInfo(), nullptr);
        EXPECT_TRUE(form->Peakmeter(slot)->GetMuted()) << "idle players show no level";
    }
    // A waveform click seeks its own player; a display of no slot has none.
    form->HandleSetPosition(form->Waveform(TVTSlot::slotB), 2.0);
    EXPECT_NEAR(form->HandleGetPosition(form->Waveform(TVTSlot::slotB)), 2.0, 0.05);
    // A stays at its cued position, so the seek reached B only.
    EXPECT_NEAR(form->HandleGetPosition(form->Waveform(TVTSlot::slotA)), 20.0, 0.05);
    EXPECT_DOUBLE_EQ(form->HandleGetPosition(nullptr), -1);

    form->UpdateDisplay();
    // A is cued at 20 s of 30, so 10 s remain.
    EXPECT_EQ(form->TimeLabel(TVTSlot::slotA)->text(), QStringLiteral("- 00:00:10.0"));
    // B ahead of its ramp counts down to it.
    EXPECT_EQ(form->TimeLabel(TVTSlot::slotB)->text(), QStringLiteral("R 00:00:02.5"));
    // The amount differs from machine to machine, so the test fixes the form of the text and then
    // checks that the number lies above zero and within the physical memory.
    const QRegularExpressionMatch ram =
        QRegularExpression(QStringLiteral("^RAM: (\\d+) MB$")).match(form->StatusPanel()->text());
    ASSERT_TRUE(ram.hasMatch()) << form->StatusPanel()->text().toStdString();
    EXPECT_GT(ram.captured(1).toULongLong(), 0u);
    // The panel counts in megabytes of 1048576 bytes, so the total in bytes is divided to match.
    EXPECT_LE(ram.captured(1).toULongLong(), GetTotalPhysicalMemory() / 1048576);

    // Playing, A's meter shows its level and its progress bar its time
    // line; its START button lights, its STOP goes dark, B's stay as they were.
    const TALButtonLook idleStart = form->Button(QStringLiteral("A START"))->GetLook();
    // Both looks are taken before A starts, as the comparisons below need the idle state.
    const TALButtonLook idleStop = form->Button(QStringLiteral("A STOP"))->GetLook();
    form->ExecuteAction(TVTAction::vaStartA);
    EXPECT_FALSE(form->Peakmeter(TVTSlot::slotA)->GetMuted());
    EXPECT_TRUE(form->Peakmeter(TVTSlot::slotB)->GetMuted());
    EXPECT_NE(form->Button(QStringLiteral("A START"))->GetLook(), idleStart);
    EXPECT_NE(form->Button(QStringLiteral("A STOP"))->GetLook().Background, idleStop.Background);
    // All idle START buttons share a look, so A's idle look also serves to check B.
    EXPECT_EQ(form->Button(QStringLiteral("B START"))->GetLook(), idleStart);
    form->resize(784, 606);
    QWidget* bar = form->ProgressBar(TVTSlot::slotA);
    // The bar gets a fixed width, so that its two parts have enough pixels to show up in the grab.
    bar->resize(200, 12);
    const QImage image = bar->grab().toImage();
    // Collects the different colours along the middle row. A is about two thirds through, so an
    // elapsed and a remaining part must both be there.
    QSet<QRgb> colours;
    for (int x = 0; x < image.width(); ++x)
        colours.insert(image.pixel(x, image.height() / 2));
    EXPECT_GE(colours.size(), 2) << "elapsed and remaining parts";
    // Past B's ramp the time shows B's position.
    form->HandleSetPosition(form->Waveform(TVTSlot::slotB), 6.0);
    form->UpdateDisplay();
    EXPECT_EQ(form->TimeLabel(TVTSlot::slotB)->text(), QStringLiteral("+ 00:00:06.0"));
    // While recording, the waveforms cannot move the players.
    form->ExecuteAction(TVTAction::vaRecordStart);
    EXPECT_EQ(form->Button(QStringLiteral("RECORD START"))->GetLook().Background, PredefinedColorValue(pcRed))
        << "a recording with playback";
    form->HandleSetPosition(form->Waveform(TVTSlot::slotA), 1.0);
    // An accepted seek would have put A near 1 s. The bound lies a little below 20 because A is
    // playing and its exact position is not known.
    EXPECT_GT(form->HandleGetPosition(form->Waveform(TVTSlot::slotA)), 19.0);
    // Ends the recording before the form goes, without making a take.
    form->ExecuteAction(TVTAction::vaRecordCancel);
}

TEST_F(VTRecorderFormTest, WithoutItemsTheRowsShowNothingToPlay)
{
    auto form = Recorder(nullptr, nullptr);
    for (TVTSlot slot : {TVTSlot::slotA, TVTSlot::slotB}) {
        // A slot without an item gives null or -1 from every query, so callers have to check
        // before using the result.
        EXPECT_EQ(form->Waveform(slot)->GetItem(), nullptr);
        EXPECT_EQ(form->Peakmeter(slot)->LevelInfo(), nullptr);
        EXPECT_DOUBLE_EQ(form->HandleGetPosition(form->Waveform(slot)), -1);
    }
    form->UpdateDisplay();
    // The labels are empty rather than showing a time of zero.
    EXPECT_TRUE(form->TimeLabel(TVTSlot::slotA)->text().isEmpty());
    EXPECT_TRUE(form->TimeLabel(TVTSlot::slotB)->text().isEmpty());
    // Nothing to draw: the bar stays one colour and nothing breaks.
    form->ProgressBar(TVTSlot::slotA)->resize(100, 12);
    // Grabbing paints the bar, so this runs the drawing code with no player behind it.
    EXPECT_FALSE(form->ProgressBar(TVTSlot::slotA)->grab().isNull());
}

} // namespace

namespace {

TEST_F(VTRecorderFormTest, TheKeyboardFollowsTheRecordingSteps)
{
    auto form = Recorder(nullptr, nullptr);
    // focusWidget names the child that would have the focus, so this works although the window is
    // never shown.
    EXPECT_EQ(form->focusWidget(), form->Button(QStringLiteral("RECORD START")));
    struct TStep
    {
        TVTAction Action;
        const char* Focused;
    };
    // The steps run on one form, in this order. The cancel at the end leads back to RECORD START
    // and not to SAVE, even though the second step left a take.
    const TStep steps[] = {{TVTAction::vaRecordStart, "RECORD STOP"},
                           {TVTAction::vaRecordStop, "SAVE"},
                           {TVTAction::vaRecordStart, "RECORD STOP"},
                           {TVTAction::vaRecordCancel, "RECORD START"}};
    for (const TStep& step : steps) {
        form->ExecuteAction(step.Action);
        EXPECT_EQ(form->focusWidget(), form->Button(QLatin1String(step.Focused))) << step.Focused;
    }
}

} // namespace
