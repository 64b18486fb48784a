/*
 * Holds the settings shared by the log outputs and runs each event from Log to DoLog. Log wraps
 * the event in a message to the object's own queue, DoProcessMessage unwraps it, and
 * HandleLogEvent filters it, reports it and tracks whether anything is still playing. When playing
 * ends, a second delayed message leads to HandleNotPlaying. The two handlers share fNotPlayingSeq,
 * which tells a pending not-playing message that it is outdated. Setters change the fields inside
 * an update transaction, while Log reads just an atomic copy of the delay.
 */
#include "logging/BaseLogInterface.h"

#include "Classes/Config/RegionsConfig.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <exception>

// The fields registered here are persisted by their attributes. fRegions is not among them:
// DoGetConfig and DoSetConfig handle it by hand, so a change to its storage belongs there.
KV_DEFINE_CLASS(TBaseLogInterface, [](TClassInfoBuilder<TBaseLogInterface>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Logging interface")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("LogInterface")));
    b.Attribute(MessageQueueTypeAttribute(mqtLogging));
    b.Implements<ILogInterface>();
    b.Field("fScope", &TBaseLogInterface::fScope,
            PersistentEnumSetListAttribute(QStringLiteral("Scope"), QStringLiteral("OnStart")));
    b.Field("fIncludeItemTypes", &TBaseLogInterface::fIncludeItemTypes,
            PersistentEnumSetListAttribute(QStringLiteral("IncludeItemTypes"), QStringLiteral("All"), false, 0, 1));
    b.Field("fOptions", &TBaseLogInterface::fOptions,
            PersistentEnumSetListAttribute(QStringLiteral("Options"), QStringLiteral("All")));
    b.Field("fDelay", &TBaseLogInterface::fDelay, PersistentIntegerAttribute(QStringLiteral("Delay"), 0));
    b.Field("fDelayMilliseconds", &TBaseLogInterface::fDelayMilliseconds,
            PersistentBooleanAttribute(QStringLiteral("DelayMilliseconds"), false));
    b.Field("fNotPlayingDelay", &TBaseLogInterface::fNotPlayingDelay,
            PersistentIntegerAttribute(QStringLiteral("NotPlayingDelay"), 10));
    b.Field("fTextEncoding", &TBaseLogInterface::fTextEncoding,
            PersistentEnumAttribute(QStringLiteral("TextEncoding"), QStringLiteral("Default")));
})

TBaseLogInterface::TBaseLogInterface(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fScope{lsoOnStart}
    , fIncludeItemTypes(TPlaylistItemTypes::FromMask(0xFFFFFFFFu))
    , fOptions{lioDisableOffAir}
    , fRegions(CommonRegionOnly())
{
}

TBaseLogInterface::~TBaseLogInterface() = default;

TLoggingScopeOptions TBaseLogInterface::GetScope() const
{
    return LockedRead(fScope);
}

void TBaseLogInterface::SetScope(TLoggingScopeOptions iValue)
{
    // The comparison runs inside the update as well, so no other change can slip between test and
    // write. An equal value marks nothing as changed.
    RunInUpdate([&] {
        if (fScope == iValue)
            return;
        fScope = iValue;
        // Scope and Options are marked with cdConfigObjectRestart, item types and regions with 1;
        // keep the difference when adding a setter.
        MarkChanged(cdConfigObjectRestart);
    });
}

TPlaylistItemTypes TBaseLogInterface::GetIncludeItemTypes() const
{
    return LockedRead(fIncludeItemTypes);
}

void TBaseLogInterface::SetIncludeItemTypes(TPlaylistItemTypes iValue)
{
    RunInUpdate([&] {
        if (fIncludeItemTypes == iValue)
            return;
        fIncludeItemTypes = iValue;
        MarkChanged(1);
    });
}

TSetOfByte TBaseLogInterface::GetRegions() const
{
    return LockedRead(fRegions);
}

void TBaseLogInterface::SetRegions(const TSetOfByte& iValue)
{
    RunInUpdate([&] {
        if (fRegions == iValue)
            return;
        fRegions = iValue;
        MarkChanged(1);
    });
}

TLogInterfaceOptions TBaseLogInterface::GetOptions() const
{
    return LockedRead(fOptions);
}

void TBaseLogInterface::SetOptions(TLogInterfaceOptions iValue)
{
    RunInUpdate([&] {
        if (fOptions == iValue)
            return;
        fOptions = iValue;
        MarkChanged(cdConfigObjectRestart);
    });
}

void TBaseLogInterface::Log(const TLoggingEventAndStats& iEvent)
{
    // Relaxed order is enough because the number stands alone: no other data is read on the
    // strength of it. A negative delay counts as zero, and 3 posts with 3000 milliseconds.
    const qint32 seconds = fDelayCopy.load(std::memory_order_relaxed);
    PostMessageDelayedIntf(GetMessageHandle(), seconds > 0 ? seconds * 1000 : 0, MSG_LOG_EVENT,
                           TDataWrapper<TLoggingEventAndStats>::Create(iEvent));
}

QString TBaseLogInterface::ExpandVariables(const QString& iTemplate, const TInternalLoggingEvent& iEvent) const
{
    return ExpandPlaylistVariables(Instance(), TExpandVariablesContext::FromLoggingEvent(iEvent.Event),
                                   iEvent.Items.Get(), iTemplate);
}

QByteArray TBaseLogInterface::EncodeText(const QString& iText) const
{
    switch (LockedRead(fTextEncoding)) {
    case teUTF8:
        return iText.toUtf8();
    case teEBULatin:
        return UnicodeToEBULatin(iText);
    case teDefault:
    case teANSI:
        break;
    }
    // Default and ANSI share this path.
    return StringToAnsiBytes(iText);
}

TRef<IConfigValues> TBaseLogInterface::DoGetConfig() const
{
    // The base class collects the registered fields first; the regions are then added to the same
    // object.
    TRef<IConfigValues> config = TConfigObject::DoGetConfig();
    WriteRegionsConfig(config.Get(), fRegions);
    return config;
}

void TBaseLogInterface::DoSetConfig(const IConfigValues* iConfig)
{
    TConfigObject::DoSetConfig(iConfig);
    fRegions = ReadRegionsConfig(iConfig);
    // Has to follow the base call, which loads fDelay; done earlier, Log would go on using the
    // previous delay.
    RefreshDelayCopy();
}

void TBaseLogInterface::IncrementUpdateState()
{
    // Brings the copy up to date before the base class proceeds with the update.
    RefreshDelayCopy();
    TConfigObject::IncrementUpdateState();
}

void TBaseLogInterface::RefreshDelayCopy()
{
    // The only place that writes fDelayCopy. Code that changes fDelay must lead here, or Log keeps
    // the old value.
    fDelayCopy.store(fDelay, std::memory_order_relaxed);
}

void TBaseLogInterface::DoProcessMessage(const TMessageRec& iMessage)
{
    // The base class sees every message, including the two types handled below.
    TConfigObject::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_LOG_EVENT && iMessage.MessageType != MSG_NOTPLAYING)
        return;
    const TRef<IDataWrapper<TLoggingEventAndStats>> wrapper =
        Query<IDataWrapper<TLoggingEventAndStats>>(iMessage.ExtData.Get());
    // A message whose data is missing or of another type is dropped silently.
    if (!wrapper)
        return;
    if (iMessage.MessageType == MSG_LOG_EVENT)
        HandleLogEvent(wrapper->GetData());
    else
        HandleNotPlaying(wrapper->GetData());
}

// Takes the record by value because it may be stamped with a sequence number and moved into the
// not-playing message.
void TBaseLogInterface::HandleLogEvent(TLoggingEventAndStats iRecord)
{
    // A reference into iRecord, so it must not be used once the record has been moved away below.
    const TLoggingEvent& event = iRecord.Event;
    // Checked on handling, not on posting: an event still waiting out its delay is dropped if the
    // output is switched off meanwhile. An event filtered out here or by the next tests also skips
    // the not-playing bookkeeping.
    if (!GetEnabled() || !GetActive())
        return;
    // An event without an item is filtered as pitUnknown.
    const TPlaylistItemType type = event.Item ? event.Item->GetItemType() : pitUnknown;
    if (!fIncludeItemTypes.Contains(type))
        return;
    if (!fRegions.test(event.Region))
        return;
    if (!event.OnAir && fOptions.Contains(lioDisableOffAir))
        return;

    // The bookkeeping runs even when DoLog raises (the queue logs the error
    // afterwards): the output must not lose its not-playing state.
    std::exception_ptr error;
    // The scope limits only the reporting. Starts and stops go on to the bookkeeping below even if
    // the output does not report them.
    if (fScope.Contains(event.Scope)) {
        try {
            DoLog({event, GetUpcomingItems(Instance(), event.Item.Get(), fIncludeItemTypes)});
        } catch (...) {
            error = std::current_exception();
        }
    }

    // Each start that passed the filters raises the number and so cancels a pending not-playing
    // message. For example, a start makes it 1, the last stop posts a message stamped 1, and a new
    // start makes it 2; when the message arrives, 1 no longer matches and nothing is reported.
    if (event.Scope == lsoOnStart) {
        fWasActive = true;
        ++fNotPlayingSeq;
    } else if (event.Scope == lsoOnStop && fWasActive && !AnythingPlaying(iRecord.Stats)) {
        // Cleared even if lsoNotPlaying is not reported. Further stops then post nothing until
        // another start sets the flag, so one spell of playing gives at most one message.
        fWasActive = false;
        if (fScope.Contains(lsoNotPlaying)) {
            // Stamped before the record is moved into the message.
            iRecord.Event.NotPlayingSeq = fNotPlayingSeq;
            // A negative delay counts as zero, but the event still goes through the queue and does
            // not call DoLog from here.
            const qint32 seconds = fNotPlayingDelay > 0 ? fNotPlayingDelay : 0;
            PostMessageDelayedIntf(GetMessageHandle(), seconds * 1000, MSG_NOTPLAYING,
                                   TDataWrapper<TLoggingEventAndStats>::Create(std::move(iRecord)));
        }
    }
    // Comes last, so the state is already up to date when the exception leaves.
    if (error)
        std::rethrow_exception(error);
}

// iStats holds a count for each item type and region. One positive count in a type and region this
// output covers is enough: an item playing in region 2 does not count for an output that covers
// only region 0.
bool TBaseLogInterface::AnythingPlaying(const TLoggingStats& iStats) const
{
    for (int type = 0; type < cPlaylistItemTypeCount; ++type) {
        if (!fIncludeItemTypes.Contains(static_cast<TPlaylistItemType>(type)))
            continue;
        for (int region = 0; region < cLoggingRegionCount; ++region)
            if (iStats[type][region] > 0 && fRegions.test(region))
                return true;
    }
    return false;
}

void TBaseLogInterface::HandleNotPlaying(const TLoggingEventAndStats& iRecord)
{
    // A start has been handled since this message was posted, so something has played again. The
    // number alone decides; the filters are not applied a second time.
    if (iRecord.Event.NotPlayingSeq != fNotPlayingSeq)
        return;
    // Without a factory the event goes out with a null item and a null list, so DoLog must cope
    // with both.
    IFactory* factory = Instance()->GetFactory();
    TInternalLoggingEvent event;
    // The time is that of the stop that ended the playing, not of this call, which comes later by
    // the not-playing delay. StartTime below gets the same value.
    event.Event.CurrentTimestamp = iRecord.Event.CurrentTimestamp;
    event.Event.Scope = lsoNotPlaying;
    event.Event.Item = factory ? factory->CreateDummyPlaylistItem() : TRef<IPlaylistItem>();
    event.Event.Region = 0;
    event.Event.StartTime = iRecord.Event.CurrentTimestamp;
    event.Event.OnAir = iRecord.Event.OnAir;
    event.Event.NotPlayingSeq = iRecord.Event.NotPlayingSeq;
    event.Items = factory ? factory->CreatePlaylist() : TRef<IPlaylist>();
    DoLog(event);
}

// ---- TBaseFileLogInterface ----

KV_DEFINE_CLASS(TBaseFileLogInterface, [](TClassInfoBuilder<TBaseFileLogInterface>& b) {
    b.Implements<IBaseFileLogInterface>();
    // These settings come on top of the ones the base class registers. The fields are protected,
    // so a derived output reads them directly.
    b.Field("fFilename", &TBaseFileLogInterface::fFilename,
            PersistentStringAttribute(QStringLiteral("Filename"), QString()));
    b.Field("fOverwrite", &TBaseFileLogInterface::fOverwrite,
            PersistentOnOffAttribute(QStringLiteral("Overwrite"), false));
    b.Field("fUTF8Encoding", &TBaseFileLogInterface::fUTF8Encoding,
            PersistentOnOffAttribute(QStringLiteral("UTF8Encoding"), false));
})

TBaseFileLogInterface::~TBaseFileLogInterface() = default;

QString TBaseFileLogInterface::GetDefaultCaption() const
{
    // Both texts go into one arg call, which replaces in a single pass; a "%2" inside the caption
    // is therefore left as it is. With no file name set, the parentheses stay empty.
    return QStringLiteral("%1 (%2)").arg(TBaseLogInterface::GetDefaultCaption(), fFilename);
}
