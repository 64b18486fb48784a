#pragma once

// Items, metadata and list classes for the list tests: a serializable item
// with two fields, list metadata with one, and a serializable list of such
// items that keeps such metadata. A fixture base starts the shared dispatch
// threads the lists' queues need.

#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/SerializableObject.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>

class ITestItem : public virtual ISerializable
{
    KV_INTERFACE_ID("{C41D7A2E-5B93-4F16-8E07-2A6D9F3B1C58}")
protected:
    ~ITestItem() override = default;
};

inline constexpr quint32 cdTestTitle = 0x1;
inline constexpr quint32 cdTestCount = 0x8;

class TTestItem final : public TSerializableObject, public virtual ITestItem
{
    KV_CLASS(TTestItem, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;

    QString Title() const { return LockedRead(fTitle); }
    qint32 Count() const { return LockedRead(fCount); }
    void SetTitle(const QString& iValue) { LockedWrite(fTitle, iValue, cdTestTitle); }
    void SetCount(qint32 iValue) { LockedWrite(fCount, iValue, cdTestCount); }

private:
    QString fTitle;
    qint32 fCount = 0;
};

class TTestMetadata final : public TSerializableListMetadata
{
    KV_CLASS(TTestMetadata, TSerializableListMetadata)

public:
    using TSerializableListMetadata::TSerializableListMetadata;

    qint32 Start() const { return LockedRead(fStart); }
    void SetStart(qint32 iValue) { LockedWrite(fStart, iValue, 0x1); }

private:
    qint32 fStart = 0;
};

// Element "TestItems", a field "Name", TTestMetadata beside every item.
class TTestList final : public TSerializableList
{
    KV_CLASS(TTestList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    QString Name() const { return LockedRead(fName); }
    void SetName(const QString& iValue) { LockedWrite(fName, iValue, 0x100); }
    TTestItem* ItemAt(int iIndex) const;
    TTestMetadata* MetadataAt(int iIndex) const;

protected:
    TRef<IInterface> CreateMetadata(IInterface* iItem) override;

private:
    QString fName;
};

// A counted new item.
TRef<TTestItem> NewTestItem(IInstanceData* iInstance, const QString& iTitle, qint32 iCount = 0);
// The instance gets a factory that knows TTestItem under ITestItem (class
// ID "TestItem").
class ListTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        fFactory = std::make_unique<TFactory>(&fInstance, TFactoryConstructors());
        fInstance.SetFactory(fFactory.get());
        fFactory->RegisterClass(ITestItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TTestItem>()), 0);
    }
    void TearDown() override
    {
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};
