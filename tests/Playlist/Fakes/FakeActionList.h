#pragma once

// An action list reduced to one stored text, "Name" (an XML attribute), so
// that the items' nested start and stop lists can be seen in their stored
// forms; empty while the name is empty. It holds no actions: running it only
// counts; it can be told to fail when written as XML.

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Lists/SerializableList.h"

#include <QString>

#include <atomic>

class TFakeActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TFakeActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    bool IsEmpty() const override { return GetName().isEmpty(); }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) const override {}
    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return {}; }
    void Execute(int, double) override { ++fRunCount; }
    void ExecuteAsync(int, double) override { ++fRunCount; }

    TRef<ISXMLNode> SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                     quint32 iFilter) const override;

    QString GetName() const { return LockedRead(fName); }
    void SetName(const QString& iValue) { LockedWrite(fName, iValue); }
    int RunCount() const { return fRunCount; }
    void SetFailSaving(bool iValue) { fFailSaving = iValue; }

private:
    ~TFakeActionList() override = default;

    QString fName;
    std::atomic<int> fRunCount{0};
    bool fFailSaving = false;
};

// Constructors with the fake action list and the simple item kinds.
TFactoryConstructors FakeItemFactoryConstructors();
