#pragma once

// The matrix mixer: record devices mixed into playback devices, each
// connection (a mix point, "<record ID> > <playback ID>") playing the input
// on that output all the time, apart from any player. The points live in
// memory; the text commands "MATRIXMIXER SAVE <file>" and "MATRIXMIXER LOAD
// <file>" keep them in a mix point file, one point per line. A command's
// file is a bare name in the configuration folder's "MatrixMixer" folder:
// a remote never names another file.

#include "Classes/Objects/Module.h"

#include <QMap>
#include <QString>

class IAudioSink;
class IAudioSource;
class IPlaybackDevice;
class IRecordDevice;
class IRemoteController;

class IMatrixMixerModule : public virtual IModule
{
    KV_INTERFACE_ID("{D2E84B07-6A31-4C9F-8B15-0F7A3C6E9D52}")
public:
    // Connects record device iFrom to playback device iTo; a point that
    // exists changes nothing. Raises "Invalid record device: %s" or
    // "Invalid playback device: %s", and what opening and starting raise.
    virtual void SetMixPoint(const QString& iFrom, const QString& iTo) = 0;
    virtual void DeleteMixPoint(const QString& iFrom, const QString& iTo) = 0;
    virtual void ToggleMixPoint(const QString& iFrom, const QString& iTo) = 0;
    virtual bool HasMixPoint(const QString& iFrom, const QString& iTo) const = 0;
    // A new list of every point's key.
    virtual TRef<IStrings> GetAllMixPoints() const = 0;
    // Replaces every point by those of iPoints; a line that does not split
    // into two IDs, or whose point cannot be set, is skipped.
    virtual void SetAllMixPoints(const IStrings* iPoints) = 0;

protected:
    ~IMatrixMixerModule() override = default;
};

// "%s > %s": the key of a mix point.
QString MixPointKey(const QString& iFrom, const QString& iTo);
// Splits a mix point file's line at its last " > " (any white space around
// the ">"), both IDs trimmed; false for a line that holds no point.
bool SplitMixPointLine(const QString& iLine, QString& oFrom, QString& oTo);

class TMatrixMixerModule : public TModule, public virtual IMatrixMixerModule
{
    KV_CLASS(TMatrixMixerModule, TModule)

public:
    explicit TMatrixMixerModule(IInstanceData* iInstance);

    // Observes the remote controller for the text commands.
    void Initialize() override;
    // Removes every mix point.
    void Finalize() override;

    void SetMixPoint(const QString& iFrom, const QString& iTo) override;
    void DeleteMixPoint(const QString& iFrom, const QString& iTo) override;
    void ToggleMixPoint(const QString& iFrom, const QString& iTo) override;
    bool HasMixPoint(const QString& iFrom, const QString& iTo) const override;
    TRef<IStrings> GetAllMixPoints() const override;
    void SetAllMixPoints(const IStrings* iPoints) override;

    // The file a command's name stands for; raises EMessage "Invalid mix
    // point file name: %s" for anything but a bare file name.
    QString CommandFilePath(const QString& iName) const;
    // Runs one command text; false when it is none of the module's.
    bool ExecuteCommand(const QString& iCommand);

protected:
    ~TMatrixMixerModule() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TMixPointInfo
    {
        TRef<IPlaybackDevice> PlaybackDevice;
        TRef<IRecordDevice> RecordDevice;
        TRef<IAudioSink> Sink;
        TRef<IAudioSource> Source;
    };

    void Clear();
    void SaveMixPoints(const QString& iPath) const;
    void LoadMixPoints(const QString& iPath);

    // By key; the sorted order is the file's order.
    QMap<QString, TMixPointInfo> fMixPoints;
    TRef<IRemoteController> fRemoteController;
};
