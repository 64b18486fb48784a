#pragma once

// TCartwallPageControlList: the cartwall's ordered, owning list of pages.
// It shares the cartwall control's lock (so controller, list and pages use
// one mutex), refuses to delete a page whose players are active, and
// forwards page changes as MSG_CARTWALLPAGELIST_PAGECHANGE, so observers
// need to watch only the list.

#include "Cartwall/CartwallPageControlIntf.h"
#include "Classes/Lists/SerializableList.h"

class TCartwallPageControlList : public TSerializableList, public virtual ICartwallPageControlList
{
    KV_CLASS(TCartwallPageControlList, TSerializableList)

public:
    TCartwallPageControlList(IInstanceData* iInstance, ICartwallControl* iCartwallControl, TRef<IMutex> iMutex);

    TRef<ICartwallPageControl> GetItem(int iIndex) const override;

protected:
    ~TCartwallPageControlList() override = default;

    void AfterConstruction() override;
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    bool CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // A page that leaves the cartwall no longer reaches its controller.
    void BeforeDelete(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    ICartwallControl* fCartwallControl;
};
