#pragma once

// The observable and update-object part of a fake that needs no instance:
// nothing is observed, locking does nothing, and the class ID is the one the
// fake gives. Fakes of interfaces over IUpdateObject derive from it.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Foundation/StringsAdapter.h"

template <class TInterface>
class TFakeUpdateObject : public TRefCounted, public TInterface
{
public:
    explicit TFakeUpdateObject(QString iClassID) : fClassID(std::move(iClassID)) {}

    // IObservable
    void AddObserver(TMessageHandle) override {}
    void RemoveObserver(TMessageHandle) override {}
    TObjectID GetObjectID() const override { return 0; }

    // IUpdateObject
    void BeginRead() override {}
    void EndRead() override {}
    void BeginUpdate() override {}
    bool BeginUpdateWithTimeout(quint32) override { return true; }
    void EndUpdate() override {}
    void Invalidate() override {}
    void InvalidateEx(quint32) override {}
    void SetSharedLock(TRef<IMutex>) override {}
    qint32 GetUpdateState() const override { return 0; }
    TMessageHandle GetMessageHandle() const override { return 0; }
    TRef<IStrings> GetTempData() override { return MakeRef<TStringsAdapter>(); }
    IInterface* GetOwner() const override { return nullptr; }
    void SetOwner(IInterface*) override {}
    QString GetObjectClassID() const override { return fClassID; }
    QString GetObjectClassDescription() const override { return GetObjectClassID(); }
    QString GetObjectClassColor() const override { return QString(); }
    TMessageType GetChangeMessage() const override { return MSG_NONE; }
    TSyncChangeEvent GetOnSyncChange() const override { return {}; }
    void SetOnSyncChange(TSyncChangeEvent) override {}

protected:
    ~TFakeUpdateObject() override = default;

private:
    QString fClassID;
};
