#pragma once

// Level objects as meters poll them. TBaseLevelInfo offers itself to the
// instance's level distributor under its ID (none when the ID is empty);
// TSilenceLevelInfo always reports silence of a fixed channel count.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QString>

class TBaseLevelInfo : public TInstanceObject, public virtual ILevelInfo
{
    KV_CLASS(TBaseLevelInfo, TInstanceObject)

public:
    TBaseLevelInfo(IInstanceData* iInstance, const QString& iID);

    QString GetID() const { return fID; }

protected:
    ~TBaseLevelInfo() override = default;

    // Registers with the distributor: GetLevels is complete from here on.
    void AfterConstruction() override;
    // Takes the registration back while the object is still whole; another
    // object registered since under the same ID keeps its entry.
    void BeforeDestroy() override;

private:
    QString fID;
    bool fRegistered = false;
};

class TSilenceLevelInfo : public TBaseLevelInfo
{
    KV_CLASS(TSilenceLevelInfo, TBaseLevelInfo)

public:
    TSilenceLevelInfo(IInstanceData* iInstance, int iChannelCount, const QString& iID);

    TLevelState GetLevels() const override { return fPreparedState; }

protected:
    ~TSilenceLevelInfo() override = default;

private:
    TLevelState fPreparedState;
};
