/*
 * Runs an action with retries and gives the kinds their shared settings. Execute copies the retry
 * settings, then calls the kind's DoExecute under the update lock until one attempt succeeds or
 * the retries are used up. The accessors take the same object's lock for each value, and kinds
 * call them from inside DoExecute, so a thread holding the update lock must be able to read.
 * Playlist and TimeOffset take effect only where a kind asks for them, through
 * GetTargetPlaybackControl and ExpandVariables.
 */
#include "Actions/BaseAction.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playout/PlayoutEngineIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace {

// QCoreApplication::translate looks a text up by context and source text and returns iText itself
// when it finds no translation, so a message is never lost.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

void SleepSeconds(qint32 iSeconds)
{
    // Zero is allowed and makes the next attempt follow at once. A negative delay raises instead
    // of passing for no wait; SleepSeconds is called outside the try block, so that error ends
    // Execute without another attempt.
    if (iSeconds < 0)
        throw EArgumentOutOfRangeException(QStringLiteral("Invalid retry delay: %1 seconds").arg(iSeconds));
    std::this_thread::sleep_for(std::chrono::seconds(iSeconds));
}

} // namespace

KV_DEFINE_CLASS(TBaseAction, [](TClassInfoBuilder<TBaseAction>& b) {
    b.Implements<IAction>();
    b.Attribute(FactoryClassGUIDAttribute(IAction::InterfaceID()));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Action")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Action")));
    // The shared settings come before each kind's own in every stored form.
    b.FieldOrder(foBaseFirst);
    b.Field("fTitle", &TBaseAction::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
    b.Field("fTimeOffset", &TBaseAction::fTimeOffset, PersistentIntegerAttribute(QStringLiteral("TimeOffset"), 0));
    // The default is -1 and not 0, because 0 is the index of the first playlist; -1 makes
    // GetTargetPlaybackControl fall back to the caller's.
    b.Field("fPlaylist", &TBaseAction::fPlaylist, PersistentIntegerAttribute(QStringLiteral("Playlist"), -1));
    b.Field("fOptions", &TBaseAction::fOptions,
            PersistentEnumSetAttribute(QStringLiteral("Options"), QStringLiteral("Option"), QString()));
    // Counts the attempts after the first one. This class has no setter for it or for the delay.
    b.Field("fRetryCount", &TBaseAction::fRetryCount, PersistentIntegerAttribute(QStringLiteral("RetryCount"), 0));
    b.Field("fRetryDelay", &TBaseAction::fRetryDelay, PersistentIntegerAttribute(QStringLiteral("RetryDelay"), 0));
})

TBaseAction::TBaseAction(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
}

TBaseAction::~TBaseAction() = default;

QString TBaseAction::GetCaption() const
{
    return GetObjectClassDescription();
}

void TBaseAction::Execute(int iDefaultPlaylist, double iTimeOffset)
{
    qint32 retriesLeft = 0;
    qint32 retryDelay = 0;
    // Both values are read in one lock and kept for the whole run, so a change made during a wait
    // affects the next Execute only.
    RunInRead([&] {
        retriesLeft = fRetryCount;
        retryDelay = fRetryDelay;
    });
    for (;;) {
        try {
            RunInUpdate([&] { DoExecute(iDefaultPlaylist, iTimeOffset); });
            return;
        } catch (const Exception& error) {
            // With RetryCount 2 the first two failures find 2 and 1 left and go on; the third
            // finds 0 and leaves with its original type. A negative count acts like 0.
            if (retriesLeft <= 0)
                throw;
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, Tr("Error executing action %1: %2").arg(GetCaption(), error.Message()));
            // Reached only for a failure that is followed by a retry; the last one is left to the
            // caller to report.
            SaveBugReport(Instance(), false);
        }
        --retriesLeft;
        SleepSeconds(retryDelay);
    }
}

void TBaseAction::ExecuteAsync(int iDefaultPlaylist, double iTimeOffset)
{
    // A list holding just this action does the threading, so single actions and lists share one
    // way of running in the background.
    const TRef<IActionList> list = Instance()->GetFactory()->CreateActionList();
    list->Add(static_cast<IAction*>(this));
    list->ExecuteAsync(iDefaultPlaylist, iTimeOffset);
}

QString TBaseAction::GetTitle() const
{
    return LockedRead(fTitle);
}

void TBaseAction::SetTitle(const QString& iValue)
{
    LockedWrite(fTitle, iValue);
}

qint32 TBaseAction::GetTimeOffset() const
{
    return LockedRead(fTimeOffset);
}

void TBaseAction::SetTimeOffset(qint32 iValue)
{
    LockedWrite(fTimeOffset, iValue);
}

qint32 TBaseAction::GetPlaylist() const
{
    return LockedRead(fPlaylist);
}

void TBaseAction::SetPlaylist(qint32 iValue)
{
    LockedWrite(fPlaylist, iValue);
}

TActionOptions TBaseAction::GetOptions() const
{
    return LockedRead(fOptions);
}

void TBaseAction::SetOptions(TActionOptions iValue)
{
    LockedWrite(fOptions, iValue);
}

TRef<IAction> TBaseAction::CloneAsAction() const
{
    return QueryForced<IAction>(Clone());
}

TRef<IPlaybackControl> TBaseAction::GetTargetPlaybackControl(int iDefaultPlaylist) const
{
    const qint32 playlist = GetPlaylist();
    const int index = playlist == -1 ? iDefaultPlaylist : playlist;
    const TRef<IPlayoutEngine> engine = GetPlayoutEngine(Instance());
    // Indexes count from 0: with two playback controls, 1 is the last that passes and 2 raises.
    if (index >= engine->GetPlaybackControlCount())
        throw EMessage(QStringLiteral("Invalid playlist %1").arg(index));
    return engine->GetPlaybackControl(index);
}

QString TBaseAction::ExpandVariables(const QString& iText, double iOffset, bool iForce) const
{
    if (!iForce && !GetOptions().Contains(aoUseVariables))
        return iText;
    TExpandVariablesContext context;
    const double seconds = iOffset + GetTimeOffset();
    // TDateTime counts in days, hence the division. An iOffset of 30 with a TimeOffset of -10
    // expands the text for 20 seconds ahead.
    context.CurrentTime = Instance()->FakeNow() + seconds / cSecondsPerDay;
    return ExpandVariablesInContext(Instance(), context, iText);
}
