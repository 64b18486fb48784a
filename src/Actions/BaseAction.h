#pragma once

// TBaseAction: the base of every action kind. A kind declares its class ID,
// category and description, its own persistent fields, and does its work in
// DoExecute; the base stores the shared settings, retries failed runs and
// offers the kinds their playlist and variable expansion.
//
// Stored fields, base first: "Title", "TimeOffset", "Playlist" (-1),
// "Options" (one "Option" element per member), "RetryCount", "RetryDelay"
// (whole seconds), then the kind's own.

#include "Actions/ActionListIntf.h"
#include "Classes/Persistence/SerializableObject.h"

#include <QString>
#include <QtGlobal>

class IPlaybackControl;

class TBaseAction : public TSerializableObject, public virtual IAction
{
    KV_CLASS(TBaseAction, TSerializableObject)

public:
    explicit TBaseAction(IInstanceData* iInstance);

    // The class description; kinds add their main settings.
    QString GetCaption() const override;
    // Up to 1 + RetryCount attempts of DoExecute under the action's update
    // lock, each failure but the last logged, RetryDelay seconds apart
    // (slept without the lock). Only the program's exceptions are retried.
    void Execute(int iDefaultPlaylist, double iTimeOffset) override;
    void ExecuteAsync(int iDefaultPlaylist, double iTimeOffset) override;

    QString GetTitle() const override;
    void SetTitle(const QString& iValue) override;
    qint32 GetTimeOffset() const override;
    void SetTimeOffset(qint32 iValue) override;
    qint32 GetPlaylist() const override;
    void SetPlaylist(qint32 iValue) override;
    TActionOptions GetOptions() const override;
    void SetOptions(TActionOptions iValue) override;
    TRef<IAction> CloneAsAction() const override;

protected:
    ~TBaseAction() override;

    // The kind's own work; failures are raised.
    virtual void DoExecute(int iDefaultPlaylist, double iTimeOffset) = 0;

    // The playback control of Playlist, or of iDefaultPlaylist when it is -1.
    // Raises when there is no playout or no such playlist ("Invalid playlist %d").
    TRef<IPlaybackControl> GetTargetPlaybackControl(int iDefaultPlaylist) const;
    // iText with its placeholders expanded at the instance's current time
    // plus iOffset + TimeOffset seconds; unchanged unless iForce or the
    // action uses variables.
    QString ExpandVariables(const QString& iText, double iOffset, bool iForce) const;

private:
    QString fTitle;
    qint32 fTimeOffset = 0;
    qint32 fPlaylist = -1;
    TActionOptions fOptions;
    qint32 fRetryCount = 0;
    qint32 fRetryDelay = 0;
};
