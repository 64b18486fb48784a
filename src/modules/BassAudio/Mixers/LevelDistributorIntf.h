#pragma once

// What producers and meters see of the level distributor (LevelDistributor.h):
// producers register a callback under an ID, meters take a level info by ID.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QList>
#include <QString>

#include <functional>

struct TLevelSourceInfo
{
    QString ID;
    QString Description;
};

// The producer's callback. Owner tells callbacks apart: unregistering takes
// away only the callback of the same owner.
struct TGetLevelStateCallback
{
    std::function<TLevelState()> Callback;
    const void* Owner = nullptr;
};

class ILevelDistributor : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{9A4F1C63-7B2E-4D80-A5E9-3C61F08B2D74}")
public:
    // No check for duplicates.
    virtual void AnnounceLevelSource(const QString& iID, const QString& iDescription) = 0;
    // Replaces an earlier callback of the ID.
    virtual void RegisterLevelInfo(const QString& iID, const TGetLevelStateCallback& iCallback) = 0;
    // Only when the ID's current callback has iCallback's owner.
    virtual void UnregisterLevelSource(const QString& iID, const TGetLevelStateCallback& iCallback) = 0;
    virtual QList<TLevelSourceInfo> GetAvailableLevelSources() const = 0;
    // A new level info on the ID; empty levels while no callback is registered.
    virtual TRef<ILevelInfo> GetLevelInfo(const QString& iID) = 0;

protected:
    ~ILevelDistributor() override = default;
};
