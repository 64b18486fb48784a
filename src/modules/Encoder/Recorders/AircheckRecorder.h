#pragma once

// TAircheckRecorder: the aircheck recorder's recording core. It records
// one of eight record inputs ("Aircheck_Input1" .. "Aircheck_Input8") into
// a file on demand: open (the encoder starts paused), record, pause (with
// a gap of digital silence when asked), resume into the same file, close.
// A cue sheet beside the file lists the items started while recording,
// timed without the paused periods. It takes the text commands after its
// remote ID: "<ID> OPEN [file]", "<ID> ON", "<ID> OFF", "<ID> CLOSE".
//
// The pipeline is the recording one: the device's record stream data, a
// source into a mixer that keeps producing data (so pauses and gaps keep
// their length) pulled by the no-audio mixer, the encoder on that mixer.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/PlaylistItemTypes.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/Encoder/Recorders/AircheckRecorderTypes.h"
#include "modules/Encoder/Recorders/RecordingCueSheet.h"

#include <memory>

class IAudioSink;
class IAudioSource;
class IBassRecordDevice;
class IFileEncoderSettings;
class ILevelInfo;
class TBassEncoderSession;
class TBassFileEncoderSettings;

class TAircheckRecorder : public TUpdateObject
{
    KV_CLASS(TAircheckRecorder, TUpdateObject)

public:
    static constexpr int cInputCount = 8;

    explicit TAircheckRecorder(IInstanceData* iInstance);

    // Settings (the screen object's keys).
    void SetInputNumber(int iValue);  // clamped to 1..8
    int GetInputNumber() const { return LockedRead(fInputNumber); }
    void SetDefaultFolder(const QString& iValue) { LockedWrite(fDefaultFolder, iValue); }
    void SetFilenameFormat(const QString& iValue) { LockedWrite(fFilenameFormat, iValue); }
    void SetCueSheetEnabled(bool iValue) { LockedWrite(fCueSheetEnabled, iValue); }
    void SetCueSheetItemTypes(TPlaylistItemTypes iValue) { LockedWrite(fCueSheetItemTypes, iValue); }
    void SetSeparation(int iSeconds) { LockedWrite(fSeparation, qMax(0, iSeconds)); }
    void SetRemoteID(const QString& iValue) { LockedWrite(fRemoteID, iValue); }
    QString GetRemoteID() const { return LockedRead(fRemoteID); }
    TRef<IFileEncoderSettings> GetEncoderSettings() const;

    // The default folder (with a "/") and the expanded format, with the
    // format's extension.
    QString DefaultFilename() const;
    // In asNotInitialized only: raises when the input or the encoder fails
    // (nothing stays open then).
    void Open(const QString& iFilename);
    void StartRecording();
    void PauseRecording(bool iSilence);
    void CloseRecording();
    // The command after the remote ID; false when it is none of the four.
    bool ExecuteCommand(const QString& iCommand);

    TAircheckState GetState() const { return LockedRead(fState); }
    QString GetFilename() const { return LockedRead(fFilename); }
    // Seconds in the file (recording and gaps).
    double GetRecordedTime() const;
    TRef<ILevelInfo> GetLevelInfo() const;
    QString GetCueSheetFilename() const { return RunInRead([&] { return fCueSheet.Filename(); }); }

protected:
    ~TAircheckRecorder() override;
    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // The device of the input's routing node (null when none).
    virtual TRef<IBassRecordDevice> ResolveRecordDevice() const;

private:
    void ReleasePipeline();
    void DebugLog(const QString& iText) const;

    int fInputNumber = 1;
    QString fDefaultFolder;
    QString fFilenameFormat = QStringLiteral("%Y%M%D-%h%m%s");
    bool fCueSheetEnabled = false;
    TPlaylistItemTypes fCueSheetItemTypes;
    int fSeparation = 0;
    QString fRemoteID = QStringLiteral("AIRCHECK");
    TRef<TBassFileEncoderSettings> fEncoderSettings;

    TAircheckState fState = asNotInitialized;
    QString fFilename;
    TRef<IAudioSink> fNoAudioMixer;
    TBassHandle fMixerChannel = 0;
    TRef<IAudioSink> fAudioSink;
    TRef<IAudioSource> fRecordSource;
    std::unique_ptr<TBassEncoderSession> fEncoder;
    qint64 fEncoderBytesPerSecond = 0;
    TRef<ILevelInfo> fLevelInfo;
    TRecordingCueSheet fCueSheet;
    qint64 fStartTick = 0;
    qint64 fAccumulated = 0;
    TRef<IObservable> fRemoteController;
    TRef<IObservable> fLogger;
};
