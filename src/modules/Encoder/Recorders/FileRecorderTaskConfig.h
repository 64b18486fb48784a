#pragma once

// The settings of one file recorder job ("Recording Task"), also stored
// inside start actions: the record input (node "FileRecorder_Input1..8"),
// the file name and the copy's name (placeholders expanded with the
// task's start time), a recording ID for the stop action, a duration
// (seconds, 0: until stopped), the file format (its own, or the audio
// module's default), what to do after recording and the cue sheet.

#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/PlaylistItemTypes.h"

class IFileEncoderSettings;
class TBassFileEncoderSettings;

class IFileRecorderTaskConfig : public virtual ISerializable
{
    KV_INTERFACE_ID("{8E41C7B2-3A5D-4F09-9C6E-1B7D2A4F5E38}")
public:
    virtual qint32 GetInputNumber() const = 0;
    virtual void SetInputNumber(qint32 iValue) = 0;
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;
    virtual QString GetRecordingID() const = 0;
    virtual void SetRecordingID(const QString& iValue) = 0;
    virtual qint32 GetDuration() const = 0;
    virtual void SetDuration(qint32 iValue) = 0;
    virtual bool GetEncoderSettingsOverride() const = 0;
    virtual void SetEncoderSettingsOverride(bool iValue) = 0;
    // Changed in place.
    virtual TRef<IFileEncoderSettings> GetEncoderSettings() const = 0;
    virtual QString GetCopyFilename() const = 0;
    virtual void SetCopyFilename(const QString& iValue) = 0;
    virtual bool GetDeleteOriginalFile() const = 0;
    virtual void SetDeleteOriginalFile(bool iValue) = 0;
    virtual bool GetCueSheetEnabled() const = 0;
    virtual void SetCueSheetEnabled(bool iValue) = 0;
    virtual TPlaylistItemTypes GetCueSheetItemTypes() const = 0;
    virtual void SetCueSheetItemTypes(TPlaylistItemTypes iValue) = 0;

protected:
    ~IFileRecorderTaskConfig() override = default;
};

class TFileRecorderTaskConfig : public TSerializableObject, public virtual IFileRecorderTaskConfig
{
    KV_CLASS(TFileRecorderTaskConfig, TSerializableObject)

public:
    // EncoderSettings start as a copy of the audio module's default format.
    explicit TFileRecorderTaskConfig(IInstanceData* iInstance);

    qint32 GetInputNumber() const override { return LockedRead(fInputNumber); }
    void SetInputNumber(qint32 iValue) override { LockedWrite(fInputNumber, iValue); }
    QString GetFilename() const override { return LockedRead(fFilename); }
    void SetFilename(const QString& iValue) override { LockedWrite(fFilename, iValue); }
    QString GetRecordingID() const override { return LockedRead(fRecordingID); }
    void SetRecordingID(const QString& iValue) override { LockedWrite(fRecordingID, iValue); }
    qint32 GetDuration() const override { return LockedRead(fDuration); }
    void SetDuration(qint32 iValue) override { LockedWrite(fDuration, iValue); }
    bool GetEncoderSettingsOverride() const override { return LockedRead(fEncoderSettingsOverride); }
    void SetEncoderSettingsOverride(bool iValue) override { LockedWrite(fEncoderSettingsOverride, iValue); }
    TRef<IFileEncoderSettings> GetEncoderSettings() const override;
    QString GetCopyFilename() const override { return LockedRead(fCopyFilename); }
    void SetCopyFilename(const QString& iValue) override { LockedWrite(fCopyFilename, iValue); }
    bool GetDeleteOriginalFile() const override { return LockedRead(fDeleteOriginalFile); }
    void SetDeleteOriginalFile(bool iValue) override { LockedWrite(fDeleteOriginalFile, iValue); }
    bool GetCueSheetEnabled() const override { return LockedRead(fCueSheetEnabled); }
    void SetCueSheetEnabled(bool iValue) override { LockedWrite(fCueSheetEnabled, iValue); }
    TPlaylistItemTypes GetCueSheetItemTypes() const override { return LockedRead(fCueSheetItemTypes); }
    void SetCueSheetItemTypes(TPlaylistItemTypes iValue) override { LockedWrite(fCueSheetItemTypes, iValue); }

protected:
    ~TFileRecorderTaskConfig() override;

private:
    qint32 fInputNumber = 1;
    QString fFilename;
    QString fRecordingID;
    qint32 fDuration = 0;
    bool fEncoderSettingsOverride = false;
    TRef<IFileEncoderSettings> fEncoderSettings;
    QString fCopyFilename;
    bool fDeleteOriginalFile = false;
    bool fCueSheetEnabled = false;
    TPlaylistItemTypes fCueSheetItemTypes;
};
