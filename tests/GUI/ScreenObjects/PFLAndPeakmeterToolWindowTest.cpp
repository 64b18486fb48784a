// The PFL player and the level meter over the real audio layer: items
// dropped on the PFL player play on its routing node, whose mix is rendered
// into a WAV file; the level meter reads a -6 dBFS tone made by sox from
// the level distributor.

#include "GUI/ScreenObjects/Forms/PFLToolWindow.h"
#include "GUI/ScreenObjects/PeakmeterToolWindow.h"
#include "GUI/ScreenObjects/PeakmeterToolWindowConfig.h"

#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/FileAccess/FileManager.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Peakmeter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutTestSupport.h"
#include "Playout/SourceControlIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// A live input as the PFL player sees it: it plays (the file its title
// names) but cannot be sought; it can be copied as a dropped item is.
class TLiveInputItem : public TFakePlaylistItem
{
    KV_CLASS(TLiveInputItem, TFakePlaylistItem)

public:
    // Playable is its one capability. That is enough to be accepted as a drop, while the lack of
    // seeking leaves the position bar disabled.
    explicit TLiveInputItem(IInstanceData* iInstance) : TFakePlaylistItem(iInstance, TPlaylistItemCapabilities{picPlayable})
    {
    }
    // The title doubles as the file path, so it must be set before the item is dropped, and the
    // player's copy needs it too.
    TRef<IAudioSource> BuildSource(TAudioPurpose) override
    {
        return Instance()->GetFactory()->CreateFileAudioSource(this, GetTitle());
    }
    TRef<IEnvelope> GetVolumeEnvelope() override { return {}; }

protected:
    ~TLiveInputItem() override = default;
};

} // namespace

KV_DEFINE_CLASS(TLiveInputItem, [](TClassInfoBuilder<TLiveInputItem>&) {})

namespace {

// The left channel of a float WAV file as the file sink writes it.
std::vector<float> LeftChannel(const QString& iPath)
{
    QFile file(iPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // The first 12 bytes are RIFF, the file length and WAVE; chunks start after them.
    qsizetype at = 12;
    // Walks the chunks, each with a 4-byte name and a 4-byte length ahead of its content, and
    // stops when fewer than 8 bytes remain.
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        quint32 size = 0;
        std::memcpy(&size, data.constData() + at + 4, 4);
        if (id == "data") {
            std::vector<float> left;
            // The length in the header is not relied on: reading ends at the file's last byte if
            // the chunk claims more.
            const qsizetype end = std::min<qsizetype>(data.size(), at + 8 + size);
            // A stereo frame is two 4-byte floats, left first, so the step is 8 and the right half
            // is passed over. An incomplete last frame is left out.
            for (qsizetype p = at + 8; p + 8 <= end; p += 8) {
                float value = 0;
                std::memcpy(&value, data.constData() + p, 4);
                left.push_back(value);
            }
            return left;
        }
        at += 8 + size;
    }
    // A file with no data chunk gives the same empty result as one that cannot be opened; the
    // caller notices through its check of the size.
    return {};
}

// Runs the PFL player and the level meter on the audio layer set up by PlayoutTestBase. A test
// makes items from generated files, drops them on the form from PFL(), and calls Render to move
// playback on before it looks at samples or levels. The form's own timer is stopped, so Tick has
// to be called by hand before the bar and the time text are read.
class PFLAndPeakmeterToolWindowTest : public PlayoutTestBase
{
protected:
    void SetUp() override
    {
        // The base comes first because fFactory and fInstance, used below, belong to it.
        PlayoutTestBase::SetUp();
        RegisterGUIEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemClasses(*fFactory);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
    }
    void TearDown() override
    {
        // The form goes first, while the instance and the file manager it may use still exist. The
        // instance then lets go of the file manager before the reference held here is dropped.
        fForm.reset();
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        PlayoutTestBase::TearDown();
    }

    TRef<IPlaylistItem> FileItem(const QString& iPath)
    {
        return fFactory->CreatePlaylistItemFromFile(iPath, {}, nullptr);
    }
    TRef<IPlaylist> List(const QList<TRef<IPlaylistItem>>& iItems)
    {
        const TRef<IPlaylist> list = fFactory->CreatePlaylist();
        for (const TRef<IPlaylistItem>& item : iItems)
            list->Add(item.Get());
        return list;
    }
    // Makes a new config object and form and keeps both in the fixture; the returned reference is
    // valid until the next call or TearDown.
    TPFLToolWindowForm& PFL()
    {
        fPFLObject = MakeInstanceObject<TPFLToolWindowConfigObject>(&fInstance);
        fForm.reset(dynamic_cast<TPFLToolWindowForm*>(fPFLObject->CreateFormInstance(nullptr, nullptr)));
        EXPECT_TRUE(fForm);
        fForm->UpdateTimer()->stop();
        return *fForm;
    }

    TRef<TFileManager> fFileManager;
    TRef<TPFLToolWindowConfigObject> fPFLObject;
    std::unique_ptr<TPFLToolWindowForm> fForm;
};

TEST_F(PFLAndPeakmeterToolWindowTest, ADroppedItemPlaysOnItsRoutingNodeFromItsFirstSample)
{
    TPFLToolWindowForm& form = PFL();
    EXPECT_EQ(form.TimePanel()->text(), QStringLiteral("Drag item here"));
    EXPECT_FALSE(form.StartButton()->isEnabled());
    EXPECT_FALSE(form.PositionBar()->isEnabled());

    const TRef<IPlaylistItem> item = FileItem(MakeLevelFile(QStringLiteral("level.wav"), 4.0, 0.25f));
    ASSERT_TRUE(item);
    form.Drop(List({item}).Get(), false);
    ASSERT_NE(form.SourceControl(), nullptr);
    EXPECT_EQ(fRoutingIDs, QStringList({QStringLiteral("PFLScreenObject")}));
    EXPECT_NE(form.SourceControl()->GetItem().Get(), item.Get()) << "a copy plays";
    EXPECT_EQ(fInstance.GetExtPFLCount(), 1) << "counted as an external PFL";
    EXPECT_TRUE(form.SourceControl()->IsPlaying());
    EXPECT_TRUE(form.StartButton()->isChecked());
    EXPECT_TRUE(form.PositionBar()->isEnabled());

    // Rendering one second both writes the mix to a file and moves the player on, which the Tick
    // further down relies on for a position above 0.
    const std::vector<float> left = LeftChannel(Render(1.0));
    // One frame fewer than the sample rate is accepted, so the comparison covers fRate - 1
    // samples.
    ASSERT_GE(left.size(), size_t(fRate) - 1);
    int equal = 0;
    for (size_t i = 0; i < size_t(fRate) - 1; ++i)
        equal += std::abs(left[i] - 0.25f) < 1e-4f ? 1 : 0;
    EXPECT_EQ(equal, fRate - 1) << "the item's first second, sample for sample";

    form.Tick();
    EXPECT_GT(form.PositionBar()->value(), 0);
    EXPECT_TRUE(form.TimePanel()->text().contains(QStringLiteral(" / "))) << form.TimePanel()->text().toStdString();
    form.PausePlayback();
    EXPECT_FALSE(form.SourceControl()->IsPlaying());
    EXPECT_TRUE(form.PauseButton()->isChecked());
    form.CloseItem();
    EXPECT_EQ(form.SourceControl(), nullptr);
    EXPECT_EQ(fInstance.GetExtPFLCount(), 0);
    EXPECT_EQ(form.TimePanel()->text(), QStringLiteral("Drag item here"));
    EXPECT_EQ(form.PositionBar()->value(), 0);
}

TEST_F(PFLAndPeakmeterToolWindowTest, WhatADropOfSeveralItemsBecomes)
{
    TPFLToolWindowForm& form = PFL();
    const QList<TRef<IPlaylistItem>> items = {FileItem(MakeLevelFile(QStringLiteral("a.wav"), 1.0, 0.1f)),
                                              FileItem(MakeLevelFile(QStringLiteral("b.wav"), 1.0, 0.2f)),
                                              FileItem(MakeLevelFile(QStringLiteral("c.wav"), 1.0, 0.3f))};
    form.Drop(List(items).Get(), false);
    ASSERT_NE(form.SourceControl(), nullptr);
    // Query gives an empty reference if the item lacks the interface, which is how the plain
    // container is told from the hook container.
    const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(form.SourceControl()->GetItem());
    ASSERT_TRUE(container) << "one container item";
    EXPECT_FALSE(Query<IHookContainerPlaylistItem>(container));
    ASSERT_EQ(container->GetPlaylist()->GetCount(), 3);
    EXPECT_NE(container->GetPlaylist()->GetItem(0).Get(), items.at(0).Get()) << "copies of the items";

    form.Drop(List(items).Get(), true);
    ASSERT_NE(form.SourceControl(), nullptr);
    EXPECT_TRUE(Query<IHookContainerPlaylistItem>(form.SourceControl()->GetItem())) << "with Shift a hook container";
    EXPECT_EQ(fInstance.GetExtPFLCount(), 1) << "the previous item was released";

    // Refused: an empty list and one whose first item cannot play.
    const TRef<TFakePlaylistItem> silent =
        MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{});
    // The first item decides: silent in front is refused, silent in second place is accepted.
    EXPECT_FALSE(TPFLToolWindowForm::CanDrop(List({}).Get()));
    EXPECT_FALSE(TPFLToolWindowForm::CanDrop(List({silent, items.at(0)}).Get()));
    EXPECT_TRUE(TPFLToolWindowForm::CanDrop(List({items.at(0), silent}).Get()));
    // Kept to show that a refused drop does not replace what is playing.
    ISourceControl* const playing = form.SourceControl();
    form.Drop(List({silent}).Get(), false);
    EXPECT_EQ(form.SourceControl(), playing);
    form.CloseItem();
}

TEST_F(PFLAndPeakmeterToolWindowTest, TheBarAt1001SeeksToTheEndAndALiveInputHasNoBar)
{
    TPFLToolWindowForm& form = PFL();
    form.Drop(List({FileItem(MakeLevelFile(QStringLiteral("long.wav"), 10.5, 0.25f))}).Get(), false);
    ASSERT_NE(form.SourceControl(), nullptr);
    const double duration = form.SourceControl()->GetDuration();
    ASSERT_NEAR(duration, 10.5, 0.01);
    // 500 of 1000 on 10.5 seconds is 5.25, cut to 5 whole seconds.
    form.PositionBar()->setValue(500);
    EXPECT_NEAR(form.SourceControl()->GetPosition(), 5.0, 0.05) << "whole seconds";
    // The maximum is one step beyond the scale of 1000 and means the end: 10.5 is cut to 10, which
    // leaves half a second to play, so the player is still running.
    form.PositionBar()->setValue(TPFLToolWindowForm::cBarMaximum);
    EXPECT_NEAR(form.SourceControl()->GetPosition(), std::trunc(duration), 0.05) << "the end, in whole seconds";
    EXPECT_TRUE(form.SourceControl()->IsPlaying());
    form.Tick();
    // The way back rounds up: at position 10 of 10.5 the share is 952.4, so the bar shows 953.
    EXPECT_EQ(form.PositionBar()->value(), int(std::ceil(form.SourceControl()->GetPosition() / duration * 1000)));

    // A live input cannot be sought.
    const TRef<TLiveInputItem> stream = MakeInstanceObject<TLiveInputItem>(&fInstance);
    stream->SetTitle(MakeLevelFile(QStringLiteral("live.wav"), 3.0, 0.25f));
    form.Drop(List({stream}).Get(), false);
    ASSERT_NE(form.SourceControl(), nullptr);
    form.Tick();
    EXPECT_FALSE(form.PositionBar()->isEnabled());
    EXPECT_FALSE(form.EndButton()->isEnabled());
    EXPECT_TRUE(form.CloseButton()->isEnabled());
    EXPECT_EQ(form.TimePanel()->text(), QStringLiteral("---"));
    form.CloseItem();
}

TEST_F(PFLAndPeakmeterToolWindowTest, TheLevelMeterReadsATone)
{
    const TRef<ILevelDistributor> levels = fModule->GetLevelDistributor();
    ASSERT_TRUE(levels);
    // A player: the PFL player's source control playing a -6 dBFS sine.
    TPFLToolWindowForm& pfl = PFL();
    pfl.Drop(List({FileItem(MakeTone(QStringLiteral("tone.wav"), 4.0, 440, -6))}).Get(), false);
    ASSERT_NE(pfl.SourceControl(), nullptr);
    const TRef<ILevelInfo> source = pfl.SourceControl()->GetLevelInfo();
    ASSERT_TRUE(source);
    levels->AnnounceLevelSource(QStringLiteral("Tone"), QStringLiteral("Tone & more"));
    levels->AnnounceLevelSource(QStringLiteral("Quiet"), QStringLiteral("Quiet"));
    // The callback holds its own reference to the level source. The this pointer is registered
    // along with it, and the same pointer is passed when unregistering at the end. Quiet is
    // announced but gets no levels.
    levels->RegisterLevelInfo(QStringLiteral("Tone"), {[source] { return source->GetLevels(); }, this});

    const TRef<TPeakmeterToolWindowConfigObject> object = MakeInstanceObject<TPeakmeterToolWindowConfigObject>(&fInstance);
    std::unique_ptr<TPeakmeterToolWindowForm> form(
        dynamic_cast<TPeakmeterToolWindowForm*>(object->CreateFormInstance(nullptr, nullptr)));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Meter()->LevelInfo(), nullptr) << "an empty source ID shows no level";

    QMenu* menu = form->SourceMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    // A menu reads a single ampersand as a shortcut mark, so the form doubles it to show the name
    // as announced.
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Tone && more"));
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    menu->actions().at(0)->trigger();
    EXPECT_EQ(form->SourceID(), QStringLiteral("Tone"));
    ASSERT_NE(form->Meter()->LevelInfo(), nullptr);
    EXPECT_TRUE(form->SourceMenu()->actions().at(0)->isChecked());

    // The meter reads the levels of audio that has been played, so rendering has to come before
    // the poll.
    Render(0.5);
    form->Meter()->Poll();
    const QList<float> peaks = form->Meter()->Peaks();
    ASSERT_FALSE(peaks.isEmpty());
    // Turns the linear peak into decibels: 0.5 gives about -6.02, well within the tolerance of 1.
    EXPECT_NEAR(20 * std::log10(peaks.front()), -6.0, 1.0);

    // The menu's choice outlives applying the configuration.
    object->SetSourceID(QStringLiteral("Quiet"));
    form->ApplyConfig();
    EXPECT_EQ(form->SourceID(), QStringLiteral("Tone"));
    // Unknown and empty configured sources show nothing in a new window.
    for (const char* id : {"", "NoSuchSource"}) {
        // A new window is made per ID, since the first one holds on to its menu choice.
        object->SetSourceID(QString::fromLatin1(id));
        std::unique_ptr<TPeakmeterToolWindowForm> other(
            dynamic_cast<TPeakmeterToolWindowForm*>(object->CreateFormInstance(nullptr, nullptr)));
        EXPECT_EQ(other->Meter()->LevelInfo(), nullptr) << id;
    }
    // Withdrawn before the item closes, and before this fixture, which the registration refers to,
    // is gone.
    levels->UnregisterLevelSource(QStringLiteral("Tone"), {{}, this});
    pfl.CloseItem();
}

TEST_F(PFLAndPeakmeterToolWindowTest, TheLevelMeterDialogAndStoredKeys)
{
    const TRef<ILevelDistributor> levels = fModule->GetLevelDistributor();
    levels->AnnounceLevelSource(QStringLiteral("A"), QStringLiteral("Player A"));
    levels->AnnounceLevelSource(QStringLiteral("B"), QStringLiteral("Player B"));
    const TRef<TPeakmeterToolWindowConfigObject> object = MakeInstanceObject<TPeakmeterToolWindowConfigObject>(&fInstance);
    EXPECT_EQ(object->GetConfig()->ReadString(QStringLiteral("Orientation"), QString()), QStringLiteral("Horizontal"));
    object->SetSourceID(QStringLiteral("Gone"));
    {
        TPeakmeterToolWindowConfigForm dialog(nullptr, nullptr, &fInstance);
        dialog.Load(object.Get());
        ASSERT_EQ(dialog.SourceBox()->count(), 2);
        EXPECT_EQ(dialog.SourceBox()->currentIndex(), -1) << "no source selected for an unknown ID";
        dialog.accept();
        // Accepting with nothing selected writes an empty ID, so the unknown Gone does not survive
        // the dialog.
        EXPECT_EQ(object->GetSourceID(), QString());
    }
    TPeakmeterToolWindowConfigForm dialog(nullptr, nullptr, &fInstance);
    object->SetSourceID(QStringLiteral("B"));
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.SourceBox()->currentText(), QStringLiteral("Player B"));
    dialog.VerticalButton()->setChecked(true);
    // Index 0 shows Player A; what gets stored is its ID, A, not the text shown.
    dialog.SourceBox()->setCurrentIndex(0);
    dialog.SkinIDEdit()->setText(QStringLiteral("BigMeter"));
    dialog.accept();
    EXPECT_EQ(object->GetOrientation(), poVertical);
    EXPECT_EQ(object->GetSourceID(), QStringLiteral("A"));
    // The orientation is stored by name, not as a number.
    EXPECT_EQ(object->GetConfig()->ReadString(QStringLiteral("Orientation"), QString()), QStringLiteral("Vertical"));
    EXPECT_EQ(object->GetConfig()->ReadString(QStringLiteral("SkinID"), QString()), QStringLiteral("BigMeter"));
}

} // namespace
