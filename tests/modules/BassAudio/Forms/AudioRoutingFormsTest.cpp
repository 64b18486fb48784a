/*
 * Tests the routing tree, the node and device choosers and the routing action form on a small
 * playback routing with two devices, NOAUDIO and BASS:1. Tests add nodes to the routing, build a
 * tree or form over it, then act through widgets or direct calls and compare texts, marks and
 * enabled states. Small subclasses and a fake record device log or count what a form does, so
 * starts and stops of a device test can be checked. The last test plays a real tone through the
 * engine's no-audio output. The remembered state of the test box is shared by all choosers, so
 * tests reset it.
 */
#include "modules/BassAudio/Forms/AudioRoutingActionConfigForm.h"
#include "modules/BassAudio/Forms/AudioRoutingTreeView.h"
#include "modules/BassAudio/Forms/SelectAudioDeviceForm.h"
#include "modules/BassAudio/Forms/SelectAudioRoutingNodeForm.h"

#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "GUI/Peakmeter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Routing/AudioRouting.h"
#include "modules/BassAudio/Routing/AudioRoutingActions.h"
#include "modules/BassAudio/DeviceTestSupport.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The routing resolves its nodes against fDevices, so a device that a test adds later is offered
// to the forms and trees it builds afterwards.
class AudioRoutingFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        RegisterBassAudioEnumerationTables();
        // The remembered state is static and outlives a form, so a chooser that closed with its
        // box ticked would otherwise affect the next test.
        TBaseSelectAudioDeviceForm::SetRememberedTestState(false);
        fDevices = MakeInstanceObject<TPlaybackDeviceList>(&fSetup.Instance);
        fDevices->Add(fSetup.Device(QStringLiteral("NOAUDIO"), QStringLiteral("NOAUDIO"), QStringLiteral("No audio")).Get());
        fDevices->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:1"), QStringLiteral("Card 1")).Get());
        fRouting = MakeInstanceObject<TPlaybackAudioRouting>(&fSetup.Instance, TRef<IPlaybackDeviceList>(fDevices),
                                                             QStringList(), TPlaylistItemTypes());
    }
    void TearDown() override
    {
        // The routing holds a reference to the device list and is released before it; both go
        // while the message dispatchers still exist.
        fRouting = nullptr;
        fDevices = nullptr;
        FinalizeSharedMessageDispatchers();
    }

    // Backslashes in iPath separate folder levels, so "Studio\\Player 1" is a node Player 1 inside
    // the folder Studio. An empty iDevice leaves the node without a device of its own.
    void AddNode(const QString& iID, const QString& iPath, int iPriority = 0, const QString& iDevice = QString(),
                 const QStringList& iBlockClasses = {})
    {
        fRouting->AddPlaybackNode(iID, QString(), iDevice, iPath, iPriority, ncOther, iBlockClasses);
    }

    // "caption[node ID]" of every item, depth first; folders without an ID.
    static QStringList Layout(TAudioRoutingTreeView& iTree)
    {
        QStringList lines;
        for (QTreeWidgetItemIterator it(&iTree); *it; ++it) {
            QString line = (*it)->text(0);
            // Adds one indent of two spaces for each ancestor, so an item directly inside a
            // top-level folder starts with two spaces.
            for (QTreeWidgetItem* parent = (*it)->parent(); parent; parent = parent->parent())
                line.prepend(QStringLiteral("  "));
            // The ID is read through the tree's focus, so calling Layout moves the current item as
            // a side effect.
            if (TAudioRoutingTreeView::IsRoutingNodeItem(*it)) {
                iTree.setCurrentItem(*it);
                line += u'[' + iTree.GetFocusedRoutingNodeID() + u']';
            }
            lines.append(line);
        }
        return lines;
    }

    TConfiguredInstance fSetup;
    TRef<TPlaybackDeviceList> fDevices;
    TRef<TPlaybackAudioRouting> fRouting;
};

TEST_F(AudioRoutingFormsTest, ANodeWithNodesBelowBecomesAFolderWhoseDefaultChildIsTheNode)
{
    // Whichever of the two comes first, the tree is the same.
    for (const bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst);
        // Each order needs a fresh routing, because the nodes of the first pass would still be
        // registered in the second.
        TearDown();
        SetUp();
        if (parentFirst)
            AddNode(QStringLiteral("Studio"), QStringLiteral("Studio"));
        AddNode(QStringLiteral("Player0_0"), QStringLiteral("Studio\\Player 1"));
        if (!parentFirst)
            AddNode(QStringLiteral("Studio"), QStringLiteral("Studio"));
        TAudioRoutingTreeView tree(nullptr, TRef<IAudioRouting>(fRouting));
        // Studio is a node and also the parent of Player 1. It becomes a folder without an ID, and
        // its own node moves to the Default child, ahead of the other nodes.
        EXPECT_EQ(Layout(tree),
                  (QStringList{"Studio", "  Default[Studio]", "  Player 1[Player0_0]"}));
        EXPECT_EQ(tree.RoutingNodeKind(), arnkPlayback);
        EXPECT_EQ(tree.topLevelItem(0)->data(0, TAudioRoutingTreeView::cImageIndexRole).toInt(), int(arnkFolder));
        EXPECT_EQ(tree.topLevelItem(0)->child(1)->data(0, TAudioRoutingTreeView::cImageIndexRole).toInt(),
                  int(arnkPlayback));
        // Without an assignment of its own the node has the list's default device.
        EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(1), QStringLiteral("Card 1"));
        // Italics set an inherited device apart from one assigned to the node itself.
        EXPECT_TRUE(tree.topLevelItem(0)->child(1)->font(1).italic());
    }
}

TEST_F(AudioRoutingFormsTest, NodesAreOrderedByPriorityThenByRegistration)
{
    AddNode(QStringLiteral("B"), QStringLiteral("Second"), 5);
    AddNode(QStringLiteral("C"), QStringLiteral("Third"), 5);
    // Registered last, but its priority 1 puts it ahead of the two nodes with 5. Those two tie and
    // keep the order in which they were added.
    AddNode(QStringLiteral("A"), QStringLiteral("First"), 1);
    TAudioRoutingTreeView tree(nullptr, TRef<IAudioRouting>(fRouting));
    EXPECT_EQ(Layout(tree), (QStringList{"First[A]", "Second[B]", "Third[C]"}));
}

TEST_F(AudioRoutingFormsTest, AnInvalidNodeMarksItsFolderWhileTheFolderIsCollapsed)
{
    AddNode(QStringLiteral("Good"), QStringLiteral("Studio\\Good"), 0, QStringLiteral("BASS:1"));
    AddNode(QStringLiteral("Gone"), QStringLiteral("Studio\\Gone"), 0, QStringLiteral("BASS:9"));
    TAudioRoutingTreeView tree(nullptr, TRef<IAudioRouting>(fRouting));
    EXPECT_TRUE(tree.HasInvalidNodes());
    // Reads the mark in the device column; -1 means that the item shows none.
    const auto status = [](const QTreeWidgetItem* iItem) {
        return iItem->data(1, TAudioRoutingTreeView::cImageIndexRole).toInt();
    };
    QTreeWidgetItem* folder = tree.topLevelItem(0);
    // BASS:9 is not in the device list, so Gone is invalid. A collapsed folder hides that node and
    // therefore carries the mark for it.
    EXPECT_EQ(status(folder), int(arsInvalid));
    EXPECT_EQ(status(tree.FindRoutingNodeItem(QStringLiteral("Gone"))), int(arsInvalid));
    EXPECT_EQ(status(tree.FindRoutingNodeItem(QStringLiteral("Good"))), -1);
    EXPECT_EQ(tree.FindRoutingNodeItem(QStringLiteral("Good"))->text(1), QStringLiteral("Card 1"));
    folder->setExpanded(true);
    // Once expanded, the folder drops its mark because the node's own is in view. Collapsing
    // brings it back without another resolve.
    EXPECT_EQ(status(folder), -1);
    folder->setExpanded(false);
    EXPECT_EQ(status(folder), int(arsInvalid));

    // Mended, the marks go at the next resolve.
    fRouting->SetSingleAssignment(QStringLiteral("Gone"), QStringLiteral("BASS:1"));
    tree.ReloadResolveResults();
    EXPECT_FALSE(tree.HasInvalidNodes());
    EXPECT_EQ(status(folder), -1);
}

TEST_F(AudioRoutingFormsTest, AnEditableTreeAsksForADeviceOnADoubleClickOfTheDeviceCell)
{
    AddNode(QStringLiteral("Player0_0"), QStringLiteral("Studio\\Player 1"));
    TAudioRoutingTreeView tree(nullptr, TRef<IAudioRouting>(fRouting));
    int asked = 0;
    tree.SetOnSelectDevice([&] { ++asked; });
    tree.resize(600, 300);
    // The clicks below are aimed by item geometry, so the tree is given a fixed size, shown and
    // expanded first; an item in a collapsed folder has no rectangle to hit.
    tree.show();
    tree.expandAll();
    QTreeWidgetItem* node = tree.FindRoutingNodeItem(QStringLiteral("Player0_0"));
    // An offset of 300 pixels from the item's left edge lands in the device column, while the 40
    // used below stays in the caption, where a double click must not ask.
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).topLeft() + QPoint(300, 3));
    EXPECT_EQ(asked, 1);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).topLeft() + QPoint(40, 3));
    EXPECT_EQ(asked, 1);
}

TEST_F(AudioRoutingFormsTest, TheNodeChooserSelectsOnlyRoutingNodes)
{
    AddNode(QStringLiteral("Player0_0"), QStringLiteral("Studio\\Player 1"));
    AddNode(QStringLiteral("Player0_1"), QStringLiteral("Studio\\Player 2"));
    {
        TSelectAudioRoutingNodeForm form(nullptr, QString(), fRouting.Get(), nullptr, &fSetup.Instance);
        form.show();
        TAudioRoutingTreeView* tree = form.Tree();
        EXPECT_TRUE(tree->IsReadOnly());
        EXPECT_FALSE(form.SelectButton()->isEnabled());
        QTreeWidgetItem* folder = tree->topLevelItem(0);
        tree->setCurrentItem(folder);
        EXPECT_EQ(form.GetSelectedNodeID(), QString());
        EXPECT_FALSE(form.SelectButton()->isEnabled());
        // A double click on a folder must not accept the dialog: it stays visible and its result
        // stays 0.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(folder).center());
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), 0);

        tree->expandAll();
        QTreeWidgetItem* node = tree->FindRoutingNodeItem(QStringLiteral("Player0_1"));
        tree->setCurrentItem(node);
        EXPECT_TRUE(form.SelectButton()->isEnabled());
        // The focus does not move from a node to a folder.
        tree->setCurrentItem(folder);
        // The selection reported is still Player 2's node, so the button and the double click
        // below act on a valid node.
        EXPECT_EQ(form.GetSelectedNodeID(), QStringLiteral("Player0_1"));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
    }
    // A node ID given at construction is selected at once, so the button is enabled without any
    // click.
    TSelectAudioRoutingNodeForm form(nullptr, QStringLiteral("Player0_0"), fRouting.Get(), nullptr, &fSetup.Instance);
    EXPECT_EQ(form.GetSelectedNodeID(), QStringLiteral("Player0_0"));
    EXPECT_TRUE(form.SelectButton()->isEnabled());
}

// Records what the chooser asks of its test.
class TRecordingSelectForm final : public TBaseSelectAudioDeviceForm
{
public:
    using TBaseSelectAudioDeviceForm::TBaseSelectAudioDeviceForm;
    // Stops here because a virtual call from the base destructor would no longer reach this
    // class's StopTest.
    ~TRecordingSelectForm() override { StopTest(); }

    // The calls in order, as "start" with the device ID or a plain "stop". Tests clear it between
    // steps to see what one action causes.
    QStringList Calls;

protected:
    // Uses iDevice unchecked. The "Not set" entry has no device, and the tests expect a stop
    // without a start when it is chosen.
    void StartTest(IAudioDevice* iDevice) override { Calls.append(QStringLiteral("start ") + iDevice->GetID()); }
    void StopTest() override { Calls.append(QStringLiteral("stop")); }
};

TEST_F(AudioRoutingFormsTest, TheDeviceChooserListsTheDevicesNotBlockedInNaturalOrder)
{
    // Added out of order on purpose: Card 10 comes before Card 2 here, and plain text sorting
    // would also put it first. Natural order compares the numbers, so the list must show Card 1,
    // Card 2, Card 10.
    fDevices->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:10"), QStringLiteral("Card 10")).Get());
    fDevices->Add(fSetup.Device(QStringLiteral("BASS"), QStringLiteral("BASS:2"), QStringLiteral("Card 2")).Get());
    fDevices->Add(fSetup.Device(QStringLiteral("ASIO"), QStringLiteral("ASIO:1"), QStringLiteral("Jack 1"), 10).Get());
    const auto rows = [](const TBaseSelectAudioDeviceForm& iForm) {
        QStringList texts;
        for (int row = 0; row < iForm.DeviceList()->count(); ++row)
            texts.append(iForm.DeviceList()->item(row)->text());
        return texts;
    };
    {
        TRecordingSelectForm form(nullptr, {QStringLiteral("NOAUDIO")}, QStringLiteral("BASS:2"), fDevices.Get(),
                                  nullptr, &fSetup.Instance);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Audio Device"));
        // The default entry is always on top, and NOAUDIO is missing because it is blocked. Jack 1
        // comes ahead of the cards although its name sorts after them, so the name is not the
        // first sort key.
        EXPECT_EQ(rows(form), (QStringList{"Not set (use default)", "Jack 1", "Card 1", "Card 2", "Card 10"}));
        EXPECT_EQ(form.GetSelectedID(), QStringLiteral("BASS:2"));
        // Row 0 is the default entry, and its ID is the empty string.
        form.DeviceList()->setCurrentRow(0);
        EXPECT_EQ(form.GetSelectedID(), QString());
    }
    // A preselected device that is not offered leaves the default chosen.
    TRecordingSelectForm form(nullptr, {QStringLiteral("NOAUDIO")}, QStringLiteral("NOAUDIO"), fDevices.Get(),
                              nullptr, &fSetup.Instance);
    // NOAUDIO is both blocked and preselected here, so no row matches it and the choice falls back
    // to row 0.
    EXPECT_EQ(form.DeviceList()->currentRow(), 0);
    EXPECT_EQ(form.GetSelectedID(), QString());
}

TEST_F(AudioRoutingFormsTest, TheTestFollowsTheBoxAndTheChoiceAndEndsWithTheChooser)
{
    {
        TRecordingSelectForm form(nullptr, {}, QStringLiteral("BASS:1"), fDevices.Get(), nullptr, &fSetup.Instance);
        EXPECT_FALSE(form.TestCheck()->isChecked());
        form.TestCheck()->setChecked(true);
        form.DeviceList()->setCurrentRow(0);
        form.DeviceList()->setCurrentRow(2);
        // Each change stops the running test before anything starts. Ticking gives stop and start
        // BASS:1, row 0 gives a stop alone because it has no device, and row 2 gives stop and
        // start NOAUDIO.
        EXPECT_EQ(form.Calls, (QStringList{"stop", "start BASS:1", "stop", "stop", "start NOAUDIO"}));
        form.Calls.clear();
        form.reject();
        // Cancelling ends the test as well, and it still remembers that the box was ticked.
        EXPECT_EQ(form.Calls, (QStringList{"stop"}));
    }
    // The next chooser starts with the box ticked and tests on its first show.
    EXPECT_TRUE(TBaseSelectAudioDeviceForm::RememberedTestState());
    TRecordingSelectForm form(nullptr, {}, QStringLiteral("BASS:1"), fDevices.Get(), nullptr, &fSetup.Instance);
    EXPECT_TRUE(form.TestCheck()->isChecked());
    // Construction ticks the box but starts nothing; the test waits for show, so a chooser that is
    // never shown opens no device.
    EXPECT_TRUE(form.Calls.isEmpty());
    form.show();
    EXPECT_EQ(form.Calls, (QStringList{"stop", "start BASS:1"}));
    form.Calls.clear();
    form.TestCheck()->setChecked(false);
    // Unticking stops the test and starts no other, even though a device is still selected.
    EXPECT_EQ(form.Calls, (QStringList{"stop"}));
    form.accept();
    EXPECT_FALSE(TBaseSelectAudioDeviceForm::RememberedTestState());
}

// A record device whose opening can fail.
class TFakeRecordDevice final : public TRefCounted, public virtual IAudioDevice, public virtual IRecordDevice
{
public:
    class TLevels final : public TRefCounted, public virtual ILevelInfo
    {
    public:
        // Fixed levels for two channels, which the meter must show as the peaks 0.5 and 0.25.
        TLevelState GetLevels() const override { return TLevelState{{{0.5f}, {0.25f}}}; }

    private:
        // Private, so the object cannot be put on the stack or deleted directly and lives by its
        // reference count.
        ~TLevels() override = default;
    };

    QString GetDeviceClass() const override { return QStringLiteral("BASS"); }
    QString GetID() const override { return QStringLiteral("BASS:In"); }
    QString GetDisplayName() const override { return QStringLiteral("Line In"); }
    QString GetSummary() const override { return {}; }
    int GetSortOrder() const override { return 0; }
    void AcquireDevice() override
    {
        // Throws before counting, so a failed open leaves UseCount unchanged and the caller has
        // nothing to release.
        if (Fails)
            throw Exception(QStringLiteral("busy"));
        ++UseCount;
    }
    // Has no lower limit: a release without a matching acquire would make UseCount negative and
    // fail the tests' check for 0.
    void ReleaseDevice() override { --UseCount; }
    int GetSamplerate() const override { return 48000; }
    TSampleFormat GetSampleFormat() const override { return sfFloat; }
    int GetChannelCount() const override { return 2; }
    TRef<ILevelInfo> GetLevelInfo() const override { return MakeRef<TLevels>(); }
    TRef<IFileDataRecorder> RecordToFileData(IWritableFileData*) override { return {}; }

    // Set by a test to make the next AcquireDevice throw "busy".
    bool Fails = false;
    // Acquires minus releases: 1 while a form meters the device, 0 once it has let go.
    int UseCount = 0;

private:
    ~TFakeRecordDevice() override = default;
};

TEST_F(AudioRoutingFormsTest, TheRecordChooserMetersTheInputOrSaysWhyItCannot)
{
    const TRef<TRecordDeviceList> inputs = MakeInstanceObject<TRecordDeviceList>(&fSetup.Instance);
    // The test keeps its own reference, so it can still read UseCount after the form is done.
    const TRef<TFakeRecordDevice> device = MakeRef<TFakeRecordDevice>();
    inputs->Add(device.Get());
    {
        TSelectRecordDeviceForm form(nullptr, {}, QStringLiteral("BASS:In"), inputs.Get(), nullptr, &fSetup.Instance);
        form.TestCheck()->setChecked(true);
        EXPECT_EQ(device->UseCount, 1);
        // The meter reads its source at its next tick.
        form.Meter()->Poll();
        EXPECT_EQ(form.Meter()->Peaks(), (QList<float>{0.5f, 0.25f}));
        // Accepting ends the test too: the device is released and the meter loses its source,
        // which empties its peaks.
        form.accept();
        EXPECT_EQ(device->UseCount, 0);
        EXPECT_TRUE(form.Meter()->Peaks().isEmpty());
    }
    device->Fails = true;
    TSelectRecordDeviceForm form(nullptr, {}, QStringLiteral("BASS:In"), inputs.Get(), nullptr, &fSetup.Instance);
    // The box is ticked already, remembered from the form accepted above, so showing this one is
    // enough to try the device.
    form.show();
    // The message joins the device ID with the text of the exception. The failure stays inside the
    // form as an error text and does not leave show.
    EXPECT_EQ(form.TestError(), QStringLiteral("Error opening record device BASS:In: busy"));
    EXPECT_EQ(form.TestDevice(), nullptr);
    EXPECT_TRUE(form.Meter()->Peaks().isEmpty());
    form.reject();
    // Closing after a failed open must not release what was never acquired; that would leave the
    // count at -1.
    EXPECT_EQ(device->UseCount, 0);
}

// The playback kind's form on the test's routing and devices.
class TTestRoutingForm final : public TBaseAudioRoutingActionConfigForm
{
public:
    // The base constructor runs before fRouting and fDevices are set, so the two getters below
    // give these values only after construction.
    TTestRoutingForm(IInstanceData* iInstance, TRef<IAudioRouting> iRouting, TRef<IAudioDeviceList> iDevices)
        : TBaseAudioRoutingActionConfigForm(nullptr, nullptr, iInstance)
        , fRouting(std::move(iRouting))
        , fDevices(std::move(iDevices))
    {
    }

protected:
    TRef<IAudioRouting> GetRouting() const override { return fRouting; }
    TRef<IAudioDeviceList> GetDeviceList() const override { return fDevices; }
    // No chooser is ever needed: the tests report a choice by calling NodeSelected and
    // DeviceSelected directly.
    std::unique_ptr<TBaseSelectAudioDeviceForm> CreateSelectDeviceForm(const QStringList&, const QString&,
                                                                       IAudioDeviceList*) override
    {
        return nullptr;
    }

private:
    TRef<IAudioRouting> fRouting;
    TRef<IAudioDeviceList> fDevices;
};

TEST_F(AudioRoutingFormsTest, TheActionFormNamesTheNodeAndTheDevice)
{
    AddNode(QStringLiteral("Player0_0"), QStringLiteral("Playlist 1\\Player 1"));
    AddNode(QStringLiteral("Player0_1"), QStringLiteral("Playlist 1\\Player 2"));
    const TRef<TPlaybackAudioRoutingAction> action = MakeInstanceObject<TPlaybackAudioRoutingAction>(&fSetup.Instance);
    TTestRoutingForm form(&fSetup.Instance, TRef<IAudioRouting>(fRouting), TRef<IAudioDeviceList>(fDevices));
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("Audio Routing"));

    const struct
    {
        const char* Node;
        const char* Device;
        const char* NodeText;
        const char* DeviceText;
        // Whether the routing has the node. Both device buttons follow this alone: an unknown
        // device such as BASS:7 leaves them enabled, an unknown node disables them even with a
        // valid device.
        bool Known;
    } cases[] = {
        {"", "", "(none)", "", false},
        {"Player0_0", "", "Playlist 1 → Player 1", "(Default)", true},
        {"Player0_0", "BASS:1", "Playlist 1 → Player 1", "Card 1", true},
        {"Player0_0", "BASS:7", "Playlist 1 → Player 1", "BASS:7 (not found)", true},
        {"Player9_9", "BASS:1", "Player9_9 (unknown)", "Card 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NodeText);
        action->SetNodeID(QString::fromUtf8(c.Node));
        action->SetDeviceID(QString::fromUtf8(c.Device));
        // One form is loaded again for each case, so Load must replace all texts and button states
        // left by the case before.
        form.Load(action.Get());
        // The expected texts contain an arrow outside ASCII, hence fromUtf8. The arrow replaces
        // the backslash of the node's path.
        EXPECT_EQ(form.NodeLabel()->text(), QString::fromUtf8(c.NodeText));
        EXPECT_EQ(form.DeviceLabel()->text(), QString::fromUtf8(c.DeviceText));
        EXPECT_EQ(form.SelectDeviceButton()->isEnabled(), c.Known);
        EXPECT_EQ(form.ResetDeviceButton()->isEnabled(), c.Known);
    }

    action->SetNodeID(QStringLiteral("Player0_0"));
    action->SetDeviceID(QStringLiteral("BASS:1"));
    form.Load(action.Get());
    // The same node keeps the device; another one resets it.
    form.NodeSelected(QStringLiteral("Player0_0"));
    EXPECT_EQ(form.DeviceLabel()->text(), QStringLiteral("Card 1"));
    form.NodeSelected(QStringLiteral("Player0_1"));
    EXPECT_EQ(form.NodeLabel()->text(), QStringLiteral("Playlist 1 → Player 2"));
    // The device was chosen for the earlier node, so a different node starts from the default
    // again.
    EXPECT_EQ(form.DeviceLabel()->text(), QStringLiteral("(Default)"));
    form.DeviceSelected(QStringLiteral("NOAUDIO"));
    form.SaveToConfigCheck()->setChecked(true);
    // The edits reach the action here; until then they are held by the form.
    form.Save(action.Get());
    EXPECT_EQ(action->GetNodeID(), QStringLiteral("Player0_1"));
    EXPECT_EQ(action->GetDeviceID(), QStringLiteral("NOAUDIO"));
    EXPECT_TRUE(action->GetSaveToConfig());
    form.ResetDevice();
    form.Save(action.Get());
    // The default is stored as an empty device ID, the same value that Load shows as "(Default)".
    EXPECT_EQ(action->GetDeviceID(), QString());
}

TEST_F(AudioRoutingFormsTest, AnActionWithoutANodeCannotBeSaved)
{
    const TRef<TPlaybackAudioRoutingAction> action = MakeInstanceObject<TPlaybackAudioRoutingAction>(&fSetup.Instance);
    TTestRoutingForm form(&fSetup.Instance, TRef<IAudioRouting>(fRouting), TRef<IAudioDeviceList>(fDevices));
    form.Load(action.Get());
    QWidget* focus = nullptr;
    // Validate returns the error text and sets focus to the widget the user has to attend to. An
    // empty text, as at the end of this test, means the form can be saved.
    EXPECT_EQ(form.Validate(focus), QStringLiteral("Please select an audio routing node."));
    EXPECT_EQ(focus, form.SelectNodeButton());
    AddNode(QStringLiteral("Player0_0"), QStringLiteral("Player 1"));
    form.NodeSelected(QStringLiteral("Player0_0"));
    EXPECT_EQ(form.Validate(focus), QString());
}

TEST_F(AudioRoutingFormsTest, EachKindOfActionGetsItsOwnForm)
{
    const TRef<TPlaybackAudioRoutingAction> playback = MakeInstanceObject<TPlaybackAudioRoutingAction>(&fSetup.Instance);
    const TRef<TRecordAudioRoutingAction> record = MakeInstanceObject<TRecordAudioRoutingAction>(&fSetup.Instance);
    const TClass playbackForm = ClassOf<TPlaybackAudioRoutingActionConfigForm>();
    const TClass recordForm = ClassOf<TRecordAudioRoutingActionConfigForm>();
    // Both forms are checked against both actions, since a form that accepted either kind would
    // pass the matching pairs alone.
    EXPECT_TRUE(TBaseConfigForm::Supports(playbackForm, playback.Get()));
    EXPECT_FALSE(TBaseConfigForm::Supports(playbackForm, record.Get()));
    EXPECT_TRUE(TBaseConfigForm::Supports(recordForm, record.Get()));
    EXPECT_FALSE(TBaseConfigForm::Supports(recordForm, playback.Get()));
}

// The playback chooser's tone on the engine's no-audio output.
class SelectPlaybackDeviceFormTest : public SourceTestBase
{
};

TEST_F(SelectPlaybackDeviceFormTest, TheTonePlaysWhileTestedAndStopsWithTheChooser)
{
    TBaseSelectAudioDeviceForm::SetRememberedTestState(false);
    const TRef<IPlaybackDeviceList> devices = fModule->GetPlaybackDevices();
    TSelectPlaybackDeviceForm form(nullptr, {}, QStringLiteral("NOAUDIO"), devices.Get(), nullptr, &fInstance);
    EXPECT_EQ(form.TestCheck()->text(), QStringLiteral("Play test tone on selected device"));
    EXPECT_EQ(form.GetSelectedID(), QStringLiteral("NOAUDIO"));
    form.TestCheck()->setChecked(true);
    // Stops the test here on failure, because the next line uses the source; the form's error text
    // then explains why no tone was created.
    ASSERT_NE(form.TestSource(), nullptr) << form.TestError().toStdString();
    EXPECT_TRUE(form.TestSource()->GetIsPlaying());
    // Keeps the row of the preselected device, so the test can return to it without relying on the
    // list order.
    const int noAudioRow = form.DeviceList()->currentRow();
    form.DeviceList()->setCurrentRow(0);
    // Row 0 names no device, so the tone ends and its source is dropped; going back to the device
    // creates a source again.
    EXPECT_EQ(form.TestSource(), nullptr);
    form.DeviceList()->setCurrentRow(noAudioRow);
    ASSERT_NE(form.TestSource(), nullptr);
    form.reject();
    EXPECT_EQ(form.TestSource(), nullptr);
    // The form closed with its box ticked and remembered that, so the static state is cleared for
    // whatever test runs next.
    TBaseSelectAudioDeviceForm::SetRememberedTestState(false);
}

} // namespace
