#pragma once

// Lets meters show levels they do not own: producers announce a source (ID
// and description) once and, while they have audio, register a callback
// that returns the current levels; meters take a level info by ID and poll
// it. A level info can be taken before the producer registers and keeps
// working when the producer goes and comes back.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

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
