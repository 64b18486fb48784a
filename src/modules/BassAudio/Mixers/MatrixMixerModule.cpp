/*
 * Keeps live connections from record devices to playback devices in one map keyed by "from > to",
 * where an entry holds the references that keep its connection running. Requests come in through
 * the interface methods or as text in an MSG_EXECUTE message, which DoProcessMessage hands to
 * ExecuteCommand. Loading reads a file into a string list and passes it to SetAllMixPoints, which
 * replaces the map by way of SetMixPoint; saving writes the list of keys. Changes to the map run
 * inside RunInUpdate and lookups inside RunInRead, and the public methods nest these calls.
 */
#include "MatrixMixerModule.h"

#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"

#include <QDir>
#include <QRegularExpression>

KV_DEFINE_CLASS(TMatrixMixerModule, [](TClassInfoBuilder<TMatrixMixerModule>& b) {
    b.Implements<IMatrixMixerModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MatrixMixer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Matrix Mixer")));
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
})

QString MixPointKey(const QString& iFrom, const QString& iTo)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside iFrom is not taken
    // for a placeholder.
    return QStringLiteral("%1 > %2").arg(iFrom, iTo);
}

// "BASS:0 > BASS:1" gives "BASS:0" and "BASS:1"; "A > B > C" gives "A > B" and "C"; "A>B" has no
// white space around the sign and fails. When one side is empty the outputs are already written
// although the result is false, so callers must look at the result first.
bool SplitMixPointLine(const QString& iLine, QString& oFrom, QString& oTo)
{
    // Greedy: the last white-space ">" white-space run splits.
    static const QRegularExpression cLine(QStringLiteral("^(.*)\\s+>\\s+(.*)$"));
    const QRegularExpressionMatch match = cLine.match(iLine);
    if (!match.hasMatch())
        return false;
    oFrom = match.captured(1).trimmed();
    oTo = match.captured(2).trimmed();
    return !oFrom.isEmpty() && !oTo.isEmpty();
}

TMatrixMixerModule::TMatrixMixerModule(IInstanceData* iInstance) : TModule(iInstance) {}

TMatrixMixerModule::~TMatrixMixerModule() = default;

void TMatrixMixerModule::Initialize()
{
    TModule::Initialize();
    fRemoteController = TRef<IRemoteController>(Instance()->GetRemoteController());
    if (fRemoteController)
        fRemoteController->AddObserver(GetMessageHandle());
}

void TMatrixMixerModule::Finalize()
{
    TModule::Finalize();
    if (fRemoteController)
        fRemoteController->RemoveObserver(GetMessageHandle());
    fRemoteController = nullptr;
    // Once the observer is gone, the connections are dropped under the update like any other
    // change to the map.
    RunInUpdate([&] { Clear(); });
}

// Expects to be called inside RunInUpdate and reports no change itself; SetAllMixPoints marks the
// change, Finalize does not.
void TMatrixMixerModule::Clear()
{
    // Each entry's source goes before its sink, which stops the connection.
    fMixPoints.clear();
}

// Builds the connection in a local TMixPointInfo and stores it as the last step, so an exception
// on the way leaves the map as it was.
void TMatrixMixerModule::SetMixPoint(const QString& iFrom, const QString& iTo)
{
    RunInUpdate([&] {
        const QString key = MixPointKey(iFrom, iTo);
        // A second source for the same pair would play the input twice on that output. The return
        // leaves the lambda before anything is marked as changed.
        if (fMixPoints.contains(key))
            return;
        const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
        TRef<IAudioDevice> found;
        TMixPointInfo info;
        if (engine->GetRecordDevices()->TryFindByID(iFrom, found))
            info.RecordDevice = Query<IRecordDevice>(found.Get());
        // Reached both for an unknown ID and for a device that is found but does not offer
        // IRecordDevice.
        if (!info.RecordDevice)
            throw EMessage(QStringLiteral("Invalid record device: %1").arg(iFrom));
        found = nullptr;
        if (engine->GetPlaybackDevices()->TryFindByID(iTo, found))
            info.PlaybackDevice = Query<IPlaybackDevice>(found.Get());
        if (!info.PlaybackDevice)
            throw EMessage(QStringLiteral("Invalid playback device: %1").arg(iTo));
        info.Sink = info.PlaybackDevice->Open();
        IFactory* factory = Instance()->GetFactory();
        const TRef<IPlaylistItem> item = factory->CreateDummyPlaylistItem();
        info.Source = factory->CreateRecordDeviceAudioSource(item.Get(), info.RecordDevice.Get(), 0, 0, 0, 0);
        // The sink is attached before the start, so the source has somewhere to deliver from its
        // first samples.
        info.Source->Attach(info.Sink.Get());
        info.Source->Start();
        fMixPoints.insert(key, info);
        MarkChanged(cAllChanges);
    });
}

void TMatrixMixerModule::DeleteMixPoint(const QString& iFrom, const QString& iTo)
{
    RunInUpdate([&] {
        // remove() returns how many entries went, 0 or 1 here, so deleting an unknown point
        // reports no change.
        if (fMixPoints.remove(MixPointKey(iFrom, iTo)) > 0)
            MarkChanged(cAllChanges);
    });
}

void TMatrixMixerModule::ToggleMixPoint(const QString& iFrom, const QString& iTo)
{
    // The outer update joins the test and the change into one step; the called methods open their
    // own update inside it.
    RunInUpdate([&] {
        if (fMixPoints.contains(MixPointKey(iFrom, iTo)))
            DeleteMixPoint(iFrom, iTo);
        else
            SetMixPoint(iFrom, iTo);
    });
}

bool TMatrixMixerModule::HasMixPoint(const QString& iFrom, const QString& iTo) const
{
    return RunInRead([&] { return fMixPoints.contains(MixPointKey(iFrom, iTo)); });
}

// The list is a copy of the keys in the map's ascending order, so it can be handed back to
// SetAllMixPoints, which clears the map before it reads the list.
TRef<IStrings> TMatrixMixerModule::GetAllMixPoints() const
{
    const TRef<IStrings> result = Instance()->GetFactory()->CreateStrings();
    RunInRead([&] {
        for (auto entry = fMixPoints.cbegin(); entry != fMixPoints.cend(); ++entry)
            result->Add(entry.key());
    });
    return result;
}

void TMatrixMixerModule::SetAllMixPoints(const IStrings* iPoints)
{
    RunInUpdate([&] {
        if (!fMixPoints.isEmpty()) {
            Clear();
            MarkChanged(cAllChanges);
        }
        // A null list counts as an empty one: the old points go and nothing replaces them. A line
        // that repeats an earlier point ends in SetMixPoint's early return.
        const int count = iPoints ? iPoints->GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            QString from;
            QString to;
            if (!SplitMixPointLine(iPoints->GetItem(i), from, to))
                continue;
            try {
                SetMixPoint(from, to);
            } catch (const Exception&) {
                // An unknown device or one that cannot be opened: the next line.
            }
        }
    });
}

QString TMatrixMixerModule::CommandFilePath(const QString& iName) const
{
    // The command policy checks names with the same function.
    const QString path = MatrixMixerCommandFilePath(Instance(), iName);
    // An empty path is the sign that the name was refused; raising here stops the command before a
    // file is touched.
    if (path.isEmpty())
        throw EMessage(QStringLiteral("Invalid mix point file name: %1").arg(iName));
    return path;
}

void TMatrixMixerModule::SaveMixPoints(const QString& iPath) const
{
    // Writing a file does not create its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(iPath).absolutePath());
    GetAllMixPoints()->SaveToFile(iPath);
}

// The file is read completely before SetAllMixPoints runs, so an exception while reading leaves
// the present points playing.
void TMatrixMixerModule::LoadMixPoints(const QString& iPath)
{
    const TRef<IStrings> points = Instance()->GetFactory()->CreateStrings();
    points->LoadFromFile(iPath);
    SetAllMixPoints(points.Get());
}

// The patterns are case-sensitive and tied to the start of the text. "MATRIXMIXER LOAD  studio"
// captures "studio": the white space before the name is dropped, while any after it stays part of
// the name. A recognised command with a refused name raises instead of returning false.
bool TMatrixMixerModule::ExecuteCommand(const QString& iCommand)
{
    static const QRegularExpression cLoad(QStringLiteral("^MATRIXMIXER LOAD\\s+(.*)$"));
    static const QRegularExpression cSave(QStringLiteral("^MATRIXMIXER SAVE\\s+(.*)$"));
    if (const QRegularExpressionMatch load = cLoad.match(iCommand); load.hasMatch()) {
        LoadMixPoints(CommandFilePath(load.captured(1)));
        return true;
    }
    if (const QRegularExpressionMatch save = cSave.match(iCommand); save.hasMatch()) {
        SaveMixPoints(CommandFilePath(save.captured(1)));
        return true;
    }
    return false;
}

void TMatrixMixerModule::DoProcessMessage(const TMessageRec& iMessage)
{
    TModule::DoProcessMessage(iMessage);
    // Just the first data value is read as the command text. The result is dropped, so a text that
    // matches neither command passes without effect.
    if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty())
        ExecuteCommand(iMessage.Data.value(0).toString());
}
