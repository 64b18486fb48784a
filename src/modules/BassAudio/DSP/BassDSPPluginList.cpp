/*
 * Keeps an ordered chain of sound plug-ins on one audio channel and can render a file through it.
 * Attach, Detach and list changes mark change bits; IncrementUpdateState then calls AttachItems,
 * which gives each plug-in the channel and a priority taken from its position. The stream and file
 * lists add a capability check on insert. ProcessFile works apart from the chain's own channel: it
 * clones the enabled plug-ins into one or more temporary lists, runs the file through each in
 * turn, and hands the output of one pass to the next as a virtual WAV file.
 */
#include "modules/BassAudio/DSP/BassDSPPluginList.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Sources/VirtualWAVFile.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/DSP/SpillFileData.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"

#include <QCoreApplication>

#include <vector>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The gap between neighbouring plug-ins, room for their meters at +1 and -1.
constexpr qint32 cPriorityStep = 3;
// Plug-ins sit at 0, -3, -6 and so on, so the chain's meters at 1 and -999 lie outside them for up
// to 333 plug-ins, the last of those at -996.
constexpr qint32 cLevelBeforePriority = 1;
constexpr qint32 cLevelAfterPriority = -999;
constexpr quint32 cReadBlockBytes = 0x20000;

} // namespace

// ---- TBaseBassDSPPluginList ----

KV_DEFINE_CLASS(TBaseBassDSPPluginList, [](TClassInfoBuilder<TBaseBassDSPPluginList>& b) {
    b.Implements<IDSPPluginList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("DSPPlugins")));
    b.Attribute(ListGUIDAttribute(IDSPPluginList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IDSPPlugin::InterfaceID()));
})

TBaseBassDSPPluginList::TBaseBassDSPPluginList(IInstanceData* iInstance, bool iOwnsObjects)
    : TConfigObjectList(iInstance, iOwnsObjects)
{
    SetActive(true);
}

TBaseBassDSPPluginList::~TBaseBassDSPPluginList() = default;

void TBaseBassDSPPluginList::Attach(TBassHandle iChannel)
{
    RunInUpdate([&] {
        // Setting the same channel again marks nothing and so leaves the plug-ins as they are.
        if (fChannel == iChannel)
            return;
        fChannel = iChannel;
        MarkChanged(cdDSPChainChannel);
    });
}

void TBaseBassDSPPluginList::Detach()
{
    RunInUpdate([&] {
        // Channel 0 stands for none; the mark sends it to the plug-ins through AttachItems.
        fChannel = 0;
        MarkChanged(cdDSPChainChannel);
    });
}

TRef<ILevelInfo> TBaseBassDSPPluginList::GetLevelBefore() const
{
    return RunInRead([&]() -> TRef<ILevelInfo> {
        if (fChannel == 0)
            return {};
        // The meter is made for the channel of this moment, so callers need a new one after the
        // channel changes.
        return MakeRef<TBassChannelLevelInfo>(fChannel, cLevelBeforePriority);
    });
}

TRef<ILevelInfo> TBaseBassDSPPluginList::GetLevelAfter() const
{
    return RunInRead([&]() -> TRef<ILevelInfo> {
        if (fChannel == 0)
            return {};
        return MakeRef<TBassChannelLevelInfo>(fChannel, cLevelAfterPriority);
    });
}

TRef<IDSPPlugin> TBaseBassDSPPluginList::GetItem(qint32 iIndex) const
{
    return RunInRead([&] { return InternalGetItem(iIndex); });
}

TBassHandle TBaseBassDSPPluginList::GetChannel() const
{
    return LockedRead(fChannel);
}

TRef<IDSPPlugin> TBaseBassDSPPluginList::InternalGetItem(qint32 iIndex) const
{
    if (iIndex < 0 || iIndex >= ItemCount())
        throw EArgumentOutOfRangeException(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    return QueryForced<IDSPPlugin>(ItemAt(iIndex));
}

void TBaseBassDSPPluginList::CheckCapability(IInterface* iItem, TDSPPluginCapability iCapability) const
{
    const TRef<IDSPPlugin> plugin = QueryForced<IDSPPlugin>(iItem);
    if (!plugin->GetCapabilities().Contains(iCapability))
        throw EIntfCastError(QStringLiteral("%1 cannot be used in this chain").arg(plugin->GetCaption()));
}

void TBaseBassDSPPluginList::IncrementUpdateState()
{
    TConfigObjectList::IncrementUpdateState();
    // A change of members, of an item or of the channel re-attaches the whole chain, since a
    // single insertion shifts the priority of every plug-in after it.
    if (IsPassive() || (Changes() & (cdListMembership | cdListItem | cdDSPChainChannel)) == 0)
        return;
    AttachItems();
}

void TBaseBassDSPPluginList::AttachItems()
{
    for (qint32 index = 0; index < ItemCount(); ++index) {
        const TRef<IDSPPlugin> plugin = InternalGetItem(index);
        // One try for each plug-in: a failure is logged and the rest of the chain is still
        // attached.
        try {
            plugin->Attach(fChannel, -cPriorityStep * index);
        } catch (const Exception& error) {
            if (ISystemLog* log = Instance()->GetSystemLog()) {
                log->Log(lcError, Tr("Error initializing sound processing plugin %1: %2")
                                      .arg(plugin->GetCaption(), error.Message()));
            }
        }
    }
}

void TBaseBassDSPPluginList::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::ItemRemoved(iItem, iMetadata, iIndex);
    if (IsPassive())
        return;
    // A removed plug-in is out of reach for AttachItems, so it has to leave the channel here.
    if (const TRef<IDSPPlugin> plugin = Query<IDSPPlugin>(iItem)) {
        try {
            plugin->Detach();
        } catch (const Exception& error) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QStringLiteral("%1 (%2)").arg(error.Message(), plugin->GetCaption()));
        }
    }
}

// ---- TBassStreamDSPPluginList ----

KV_DEFINE_CLASS(TBassStreamDSPPluginList, [](TClassInfoBuilder<TBassStreamDSPPluginList>& b) {
    b.Implements<IStreamDSPPluginList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("StreamDSPPlugins")));
    b.Attribute(ListGUIDAttribute(IStreamDSPPluginList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IStreamDSPPlugin::InterfaceID()));
})

TBassStreamDSPPluginList::~TBassStreamDSPPluginList() = default;

TRef<IStreamDSPPlugin> TBassStreamDSPPluginList::GetStreamItem(qint32 iIndex) const
{
    return QueryForced<IStreamDSPPlugin>(GetItem(iIndex).Get());
}

void TBassStreamDSPPluginList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TBaseBassDSPPluginList::CheckInsert(iItem, iMetadata, iIndex);
    CheckCapability(iItem, pcHandleStream);
}

// ---- TBassFileDSPPluginList ----

KV_DEFINE_CLASS(TBassFileDSPPluginList, [](TClassInfoBuilder<TBassFileDSPPluginList>& b) {
    b.Implements<IFileDSPPluginList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("FileDSPPlugins")));
    b.Attribute(ListGUIDAttribute(IFileDSPPluginList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IFileDSPPlugin::InterfaceID()));
})

TBassFileDSPPluginList::~TBassFileDSPPluginList() = default;

TRef<IFileDSPPlugin> TBassFileDSPPluginList::GetFileItem(qint32 iIndex) const
{
    return QueryForced<IFileDSPPlugin>(GetItem(iIndex).Get());
}

void TBassFileDSPPluginList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TBaseBassDSPPluginList::CheckInsert(iItem, iMetadata, iIndex);
    CheckCapability(iItem, pcHandleFile);
}

qint64 TBassFileDSPPluginList::GetSpillSize() const
{
    return LockedRead(fSpillSize);
}

void TBassFileDSPPluginList::SetSpillSize(qint64 iValue)
{
    // Negative sizes become 0. No change bit is marked; the next ProcessFile call picks the value
    // up.
    RunInUpdate([&] { fSpillSize = qMax<qint64>(0, iValue); });
}

TRef<IFileData> TBassFileDSPPluginList::ProcessFile(IFileData* iFile, IProgressIndicator* iProgress)
{
    TRef<IFileData> result(iFile);
    TRef<IProgressIndicator> progress(iProgress);
    EnsureProgressIndicator(progress);

    // The passes, made of clones: the chain's own plug-ins never touch the file.
    std::vector<TRef<TBassFileDSPPluginList>> passes;
    int prePasses = 0;
    qint64 spillSize = 0;
    // The read lock covers only the copying, so the long rendering below does not hold it, and
    // later changes to the chain do not affect this run.
    RunInRead([&] {
        spillSize = fSpillSize;
        for (qint32 index = 0; index < ItemCount(); ++index) {
            const TRef<IDSPPlugin> plugin = InternalGetItem(index);
            if (!plugin->GetEnabled())
                continue;
            const bool needsPrePass = plugin->GetCapabilities().Contains(pcNeedsPreprocessing);
            // A plug-in with a pre-pass opens a new pass because it has to examine the sound as
            // the plug-ins before it leave it. For A, B and C with only B needing one, the passes
            // are A and then B with C; so just the first member of a pass can need a pre-pass.
            if (passes.empty() || needsPrePass) {
                passes.push_back(MakeInstanceObject<TBassFileDSPPluginList>(Instance(), false));
                if (needsPrePass)
                    ++prePasses;
            }
            passes.back()->Add(plugin->Clone().Get());
        }
    });
    if (passes.empty())
        return result;

    // A lone pass without a pre-pass reports straight to the caller's indicator. The A, B, C case
    // above counts 2 passes and 1 pre-pass, so 3 stages.
    const bool stages = passes.size() > 1 || prePasses > 0;
    TRef<IProgressIndicatorAccess> stageAccess;
    if (stages)
        stageAccess = progress->StartProgressWithCount(qint64(passes.size()) + prePasses, rmNumber);
    // Only to be called when stages is true, because stageAccess is empty otherwise; a pre-pass
    // makes stages true by itself.
    const auto subIndicator = [&]() -> TRef<IProgressIndicator> {
        TRef<IProgressIndicator> sub = stageAccess->CreateProgressIndicator(Tr("Processing..."), true, acNever);
        EnsureProgressIndicator(sub);
        return sub;
    };

    for (const TRef<TBassFileDSPPluginList>& pass : passes) {
        TBassDecodeStream stream(result.Get(), false, QStringLiteral("BASS_StreamCreateFileUser"));
        const TRef<IFileDSPPlugin> first = pass->GetFileItem(0);
        if (first->GetCapabilities().Contains(pcNeedsPreprocessing)) {
            // The clones are not attached yet, so the pre-pass gets the sound without this pass's
            // effects.
            first->Preprocess(stream.Handle(), subIndicator().Get());
            // The pre-pass may have moved the position, and the rendering must start at the first
            // sample.
            BassCheck(QStringLiteral("BASS_ChannelSetPosition"), stream.Seek(0));
        }
        const TRef<IProgressIndicator> passProgress = stages ? subIndicator() : progress;
        const TRef<TSpillFileData> output = MakeRef<TSpillFileData>(spillSize);
        std::vector<char> block(cReadBlockBytes);
        TRef<ISimpleProgressIndicatorAccess> simple;
        try {
            pass->SetActive(true);
            pass->Attach(stream.Handle());
            simple = passProgress->StartSimpleProgress(stream.Length(), rmPercent);
            qint64 total = 0;
            for (;;) {
                const qint64 read = stream.Read(block.data(), cReadBlockBytes);
                // aleEnded is the normal end; any other error is raised and the partial output
                // dropped.
                if (read < 0) {
                    if (AlGetLastError() == aleEnded)
                        break;
                    RaiseBassError(QStringLiteral("BASS_ChannelGetData"));
                }
                if (read == 0)
                    break;
                output->Append(block.data(), qint32(read));
                total += read;
                if (simple)
                    simple->SetPosition(total);
            }
        } catch (...) {
            // stream was created outside the try block, so it still exists here and the clones can
            // leave its channel before it is destroyed.
            pass->Detach();
            throw;
        }
        pass->Detach();
        simple = nullptr;
        // The raw samples are wrapped with the stream's rate and channel count so that the next
        // pass can open them like a file; sfFloat has to match the sample format the stream
        // decodes to.
        result = MakeInstanceObject<TVirtualWAVFile>(Instance(), qint32(stream.Info().Rate),
                                                     qint32(stream.Info().Channels), sfFloat,
                                                     TRef<IFileData>(output));
    }
    return result;
}
