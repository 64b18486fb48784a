/*
 * Each transport call runs the base's own step first and then repeats it on the slave, so the
 * wrapper's clock has already changed state when the slave is called. Volume and amplification go
 * to the slave alone. The two endings reverse the order: StopSlaveThen stops the slave before the
 * base finishes. The slave's end of file comes back as a message, which is observed from
 * AfterConstruction until BeforeDestroy.
 */
#include "Playlist/Sources/SlaveAudioSource.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"

#include <exception>

KV_DEFINE_CLASS(TSlaveAudioSource, [](TClassInfoBuilder<TSlaveAudioSource>&) {})

TSlaveAudioSource::TSlaveAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, double iDuration,
                                     TRef<IAudioSource> iSlave, bool iDisableLoggingAndActionLists)
    : TSilenceAudioSource(iInstance, std::move(iItem), iDuration)
    , fSlaveSource(std::move(iSlave))
    , fDisableLoggingAndActionLists(iDisableLoggingAndActionLists)
{
}

void TSlaveAudioSource::AfterConstruction()
{
    TSilenceAudioSource::AfterConstruction();
    SetLevelInfo(fSlaveSource->GetLevelInfo());
    if (fDisableLoggingAndActionLists)
        SetDisabledOptions({asoLogging, asoWorkActionLists});
    MessageQueue()->BeginObserve(fSlaveSource.Get());
}

void TSlaveAudioSource::BeforeDestroy()
{
    // The queue can be gone by now, hence the check; the observation ends before the base is torn
    // down.
    if (MessageQueue())
        MessageQueue()->EndObserve(fSlaveSource.Get());
    TSilenceAudioSource::BeforeDestroy();
}

TAudioSourceCapabilities TSlaveAudioSource::GetCapabilities() const
{
    // Cueable whatever the slave can do, because a new position moves the wrapper's own clock.
    TAudioSourceCapabilities result{ascCueable};
    if (fSlaveSource->GetCapabilities().Contains(ascDynamicTitle))
        result.Include(ascDynamicTitle);
    return result;
}

void TSlaveAudioSource::DoProcessMessage(const TMessageRec& iMessage)
{
    TSilenceAudioSource::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_AUDIOSOURCE_EOF)
        EndOfFile();
}

void TSlaveAudioSource::DoAttach(IAudioSink* iSink)
{
    TSilenceAudioSource::DoAttach(iSink);
    fSlaveSource->Attach(iSink);
}

void TSlaveAudioSource::DoDetach(IAudioSink* iSink)
{
    TSilenceAudioSource::DoDetach(iSink);
    // Detach takes no sink, unlike Attach.
    fSlaveSource->Detach();
}

void TSlaveAudioSource::DoStart()
{
    TSilenceAudioSource::DoStart();
    fSlaveSource->Start();
}

void TSlaveAudioSource::DoPause()
{
    TSilenceAudioSource::DoPause();
    fSlaveSource->Pause();
}

void TSlaveAudioSource::DoStop()
{
    TSilenceAudioSource::DoStop();
    fSlaveSource->Stop();
}

void TSlaveAudioSource::DoFadeOut(double iDuration)
{
    TSilenceAudioSource::DoFadeOut(iDuration);
    fSlaveSource->FadeOut(iDuration);
}

void TSlaveAudioSource::DoSetVolume(double iValue)
{
    // No base call here, nor for the amplification: only the slave gets the value.
    fSlaveSource->SetVolume(iValue);
}

void TSlaveAudioSource::DoSetAmplification(double iValue)
{
    fSlaveSource->SetAmplification(iValue);
}

void TSlaveAudioSource::DoSetOptions(TAudioSourceOptions iValue)
{
    TSilenceAudioSource::DoSetOptions(iValue);
    // The options as given, not the effective ones: the slave logs and acts
    // when the wrapper does not. The wrapper's clock keeps the time, so the
    // slave never loops.
    fSlaveSource->SetOptions(iValue.Exclude(asoLoop));
}

void TSlaveAudioSource::DoSetPosition(double iValue)
{
    TSilenceAudioSource::DoSetPosition(iValue);
    // A slave that is not cueable plays on where it is while the wrapper's clock jumps.
    if (fSlaveSource->IsCueable())
        fSlaveSource->SetPosition(iValue);
}

QString TSlaveAudioSource::DoGetDynamicTitle() const
{
    return fSlaveSource->GetDynamicTitle();
}

template <class F>
void TSlaveAudioSource::StopSlaveThen(F&& iEnd)
{
    // Stop and iEnd run within one update. An exception from Stop is kept until iEnd has run, so a
    // failing slave cannot leave the wrapper without its end; the caller still gets the exception
    // afterwards.
    RunInUpdate([&] {
        std::exception_ptr error;
        try {
            fSlaveSource->Stop();
        } catch (...) {
            error = std::current_exception();
        }
        iEnd();
        if (error)
            std::rethrow_exception(error);
    });
}

void TSlaveAudioSource::EndOfFile()
{
    StopSlaveThen([&] { TSilenceAudioSource::EndOfFile(); });
}

void TSlaveAudioSource::EndOfFade()
{
    StopSlaveThen([&] { TSilenceAudioSource::EndOfFade(); });
}
