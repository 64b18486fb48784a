#include "Classes/Config/ConfigObjectList.h"

#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"

namespace {

const QString cTypeKey = QStringLiteral("Type");

} // namespace

KV_DEFINE_CLASS(TConfigObjectList, [](TClassInfoBuilder<TConfigObjectList>&) {})

TConfigObjectList::TConfigObjectList(IInstanceData* iInstance)
    : TSerializableList(iInstance)
    , fPassive(true)
{
}

TConfigObjectList::TConfigObjectList(IInstanceData* iInstance, bool iOwnsObjects)
    : TSerializableList(iInstance, iOwnsObjects)
    , fPassive(false)
{
}

TConfigObjectList::~TConfigObjectList() = default;

bool TConfigObjectList::GetActive() const
{
    return LockedRead(fActive);
}

void TConfigObjectList::SetActive(bool iValue)
{
    // No change bit: the state is not stored, and each item announces its own.
    RunInRead([&] {
        if (fActive == iValue)
            return;
        fActive = iValue;
        for (int index = 0; index < ItemCount(); ++index)
            QueryForced<IConfigObject>(ItemAt(index))->SetActive(iValue);
    });
}

TRef<IConfigValuesList> TConfigObjectList::GetConfig() const
{
    return RunInRead([&] {
        const TRef<IConfigValuesList> result = MakeRef<TConfigStringListList>();
        for (int index = 0; index < ItemCount(); ++index) {
            const TRef<IConfigObject> item = QueryForced<IConfigObject>(ItemAt(index));
            const TRef<IConfigValues> section = item->GetConfig();
            const QString classID = item->GetObjectClassID();
            if (!classID.isEmpty())
                section->Insert(0, cTypeKey + u'=' + classID);
            result->Add(section);
        }
        return result;
    });
}

void TConfigObjectList::SetConfig(const IConfigValuesList* iConfig)
{
    RunInUpdate([&] {
        Clear();
        IFactory* factory = Instance()->GetFactory();
        const int count = iConfig->GetCount();
        for (int index = 0; index < count; ++index) {
            const TRef<IConfigValues> section = iConfig->Get(index);
            const QString type = section->ReadString(cTypeKey, QString());
            try {
                if (!factory)
                    throw EAssertionFailed(QStringLiteral("The instance has no factory"));
                const TRef<IConfigObject> item =
                    QueryForced<IConfigObject>(factory->CreateObjectByClassID(GetItemGUID(), type));
                item->SetConfig(section.Get());
                Add(item.Get());
            } catch (const Exception& e) {
                if (ISystemLog* log = Instance()->GetSystemLog())
                    log->Log(lcError, QStringLiteral("Error creating object %1: %2").arg(type, e.Message()));
            }
        }
    });
}

QString TConfigObjectList::GetSectionPrefix() const
{
    const QString nodeName = GetXMLNodeName();
    QString result = nodeName.endsWith(u's') ? nodeName.chopped(1) : QStringLiteral("Item");
    // The most derived declaration wins.
    for (const TClass cls : ClassInfo().InheritanceChain()) {
        if (const auto* prefix = cls->FindAttribute<SectionPrefixAttribute>())
            result = prefix->Value();
    }
    return result;
}

TRef<IConfigObject> TConfigObjectList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IConfigObject>(ItemAt(iIndex)); });
}

void TConfigObjectList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IConfigObject>(iItem);
}

void TConfigObjectList::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::ItemAdded(iItem, iMetadata, iIndex);
    if (!fPassive)
        QueryForced<IConfigObject>(iItem)->SetActive(fActive);
}

void TConfigObjectList::BeforeDelete(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::BeforeDelete(iItem, iMetadata, iIndex);
    if (!fPassive)
        QueryForced<IConfigObject>(iItem)->SetActive(false);
}
