#pragma once

// Lets meters show levels they do not own: producers announce a source (ID
// and description) once and, while they have audio, register a callback
// that returns the current levels; meters take a level info by ID and poll
// it. A level info can be taken before the producer registers and keeps
// working when the producer goes and comes back.

#include "Classes/UpdateObject.h"
#include "modules/BassAudio/LevelInfoIntf.h"

#include <QHash>
#include <QList>
#include <QMutex>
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

class TLevelDistributor : public TUpdateObject, public virtual ILevelDistributor
{
    KV_CLASS(TLevelDistributor, TUpdateObject)

public:
    explicit TLevelDistributor(IInstanceData* iInstance);

    void AnnounceLevelSource(const QString& iID, const QString& iDescription) override;
    void RegisterLevelInfo(const QString& iID, const TGetLevelStateCallback& iCallback) override;
    void UnregisterLevelSource(const QString& iID, const TGetLevelStateCallback& iCallback) override;
    QList<TLevelSourceInfo> GetAvailableLevelSources() const override;
    TRef<ILevelInfo> GetLevelInfo(const QString& iID) override;

    // The callback runs under the dictionary's lock: it must not call back
    // into the distributor.
    bool TryGetLevels(const QString& iID, TLevelState& oLevels) const;

protected:
    ~TLevelDistributor() override = default;

private:
    QList<TLevelSourceInfo> fAvailableSources;
    mutable QMutex fLevelInfosLock;
    QHash<QString, TGetLevelStateCallback> fLevelInfos;
};
