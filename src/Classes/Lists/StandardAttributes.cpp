#include "Classes/Lists/StandardAttributes.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/RegexTools.h"
#include "Foundation/UpdateScope.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString cFileName = QStringLiteral("StandardAttributes.xml");
const QString cLegacyCategory = QStringLiteral("gui");
const QString cLegacySection = QStringLiteral("Attributes");
const QString cLegacyCheck = QStringLiteral("check:");
const QString cLegacySelect = QStringLiteral("select:");

// One line of the older form: the value says the kind and, split at ";",
// the values to offer.
TRef<IStandardAttribute> AttributeFromLegacyLine(IInstanceData* iInstance, const QString& iName,
                                                 const QString& iValue)
{
    const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(iInstance);
    attribute->SetName(iName);
    if (iValue == cLegacyCheck) {
        attribute->SetKind(akCheck);
    } else if (iValue.startsWith(cLegacySelect)) {
        attribute->SetKind(akDropDownList);
        attribute->GetValues()->Assign(RegexSplit(QStringLiteral(";"), iValue.mid(cLegacySelect.size())).Get());
    } else if (!iValue.isEmpty()) {
        attribute->SetKind(akDropDown);
        attribute->GetValues()->Assign(RegexSplit(QStringLiteral(";"), iValue).Get());
    }
    return attribute;
}

} // namespace

KV_DEFINE_CLASS(TStandardAttribute, [](TClassInfoBuilder<TStandardAttribute>& b) {
    b.Implements<IStandardAttribute>();
    b.Attribute(ClassIDAttribute(QStringLiteral("StandardAttribute")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Standard Attribute")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Standard attribute")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("StandardAttribute")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Field("fName", &TStandardAttribute::fName, PersistentStringAttribute(QStringLiteral("Name"), QString(), true));
    b.Field("fKind", &TStandardAttribute::fKind,
            PersistentEnumAttribute(QStringLiteral("Kind"), QStringLiteral("SingleLine"), true));
    b.Field("fValues", &TStandardAttribute::fValues,
            PersistentStringsAttribute(QStringLiteral("Values"), QStringLiteral("Value")));
})

TStandardAttribute::TStandardAttribute(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
    , fValues(MakeRef<TStringsAdapter>())
{
}

TStandardAttribute::~TStandardAttribute() = default;

QString TStandardAttribute::GetName() const
{
    return LockedRead(fName);
}

void TStandardAttribute::SetName(const QString& iValue)
{
    LockedWrite(fName, iValue);
}

TAttributeKind TStandardAttribute::GetKind() const
{
    return LockedRead(fKind);
}

void TStandardAttribute::SetKind(TAttributeKind iValue)
{
    LockedWrite(fKind, iValue);
}

TRef<IStrings> TStandardAttribute::GetValues() const
{
    return fValues;
}

KV_DEFINE_CLASS(TStandardAttributeList, [](TClassInfoBuilder<TStandardAttributeList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("StandardAttributes")));
    b.Attribute(ListGUIDAttribute(IStandardAttributeList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IStandardAttribute::InterfaceID()));
})

TStandardAttributeList::~TStandardAttributeList() = default;

TRef<IStandardAttribute> TStandardAttributeList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IStandardAttribute>(ItemAt(iIndex)); });
}

TRef<IStrings> TStandardAttributeList::GetNames() const
{
    return RunInRead([&] {
        const TRef<IStrings> result = MakeRef<TStringsAdapter>();
        for (int index = 0; index < ItemCount(); ++index)
            result->Add(QueryForced<IStandardAttribute>(ItemAt(index))->GetName());
        return result;
    });
}

TRef<IStandardAttribute> TStandardAttributeList::FindByName(const QString& iName) const
{
    return RunInRead([&]() -> TRef<IStandardAttribute> {
        for (int index = 0; index < ItemCount(); ++index) {
            TRef<IStandardAttribute> attribute = QueryForced<IStandardAttribute>(ItemAt(index));
            if (attribute->GetName() == iName)
                return attribute;
        }
        return {};
    });
}

void TStandardAttributeList::Merge(const IStandardAttributeList* iOtherList)
{
    RunInUpdate([&] {
        const TRef<IStrings> names = GetNames();
        const TListReadLock otherLock(iOtherList);
        const int count = iOtherList->GetCount();
        for (int index = 0; index < count; ++index) {
            const TRef<IStandardAttribute> attribute = iOtherList->GetItem(index);
            const QString name = attribute->GetName();
            if (names->IndexOf(name) >= 0)
                continue;
            Add(attribute->Clone().Get());
            names->Add(name);
        }
    });
}

void TStandardAttributeList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IStandardAttribute>(iItem);
}

void LoadInstanceStandardAttributes(IInstanceData* iInstance, IStandardAttributeList* iList)
{
    const QString filename = QDir(iInstance->GetConfigFolder()).filePath(cFileName);
    if (QFileInfo::exists(filename)) {
        // A damaged file must not stop the start-up; what was read stays.
        try {
            iList->LoadFromFile(filename);
        } catch (const Exception&) {
        }
        return;
    }
    IConfiguration* config = iInstance->GetConfig();
    if (!config)
        return;
    const TRef<IConfigValues> lines = config->ReadSectionValues(cLegacyCategory, cLegacySection);
    const TUpdateScope update(*iList);
    for (int index = 0; index < lines->GetCount(); ++index) {
        const QString name = lines->GetName(index);
        iList->Add(AttributeFromLegacyLine(iInstance, name, lines->GetValueFromIndex(index)).Get());
    }
}

void SaveInstanceStandardAttributes(IInstanceData* iInstance, const IStandardAttributeList* iList)
{
    iList->SaveToFile(QDir(iInstance->GetConfigFolder()).filePath(cFileName));
}
