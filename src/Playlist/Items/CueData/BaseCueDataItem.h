#pragma once

// TBaseCueDataItem: the base of every marker in an item's cue data. It holds
// the position, stored as the attribute "Position" of a "CueDataItem"
// element; the marker kinds add their own fields and parameter text. The
// base has no class ID and is not registered with the factory.

#include "Classes/Persistence/SerializableObject.h"
#include "Playlist/Items/CueData/CueDataIntf.h"

#include <QString>

class TBaseCueDataItem : public TSerializableObject, public virtual ICueDataItem
{
    KV_CLASS(TBaseCueDataItem, TSerializableObject)

public:
    // Position 0; the persistent defaults are applied after construction, so
    // a creator sets the position afterwards.
    explicit TBaseCueDataItem(IInstanceData* iInstance);

    QString GetDescription() const override;
    double GetPosition() const override;
    void SetPosition(double iValue) override;
    QString GetParameters() const override;

protected:
    ~TBaseCueDataItem() override;

    // Under the read lock; empty here.
    virtual QString DoGetParameters() const;

private:
    double fPosition = 0.0;
};
