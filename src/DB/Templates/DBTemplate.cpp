#include "DB/Templates/DBTemplate.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/Module.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"

#include <algorithm>
#include <vector>

namespace {

const QString cOptionsKey = QStringLiteral("Options");
const QString cNoOptions = QStringLiteral("-");

// What a metadata object announces after a pass that changed it.
constexpr quint32 cTimingChanged = 64;

constexpr double cTemplateSecondsPerDay = 86400.0;

} // namespace

// ---- TDBTemplateItemMetadata ----

KV_DEFINE_CLASS(TDBTemplateItemMetadata, [](TClassInfoBuilder<TDBTemplateItemMetadata>& b) {
    b.Implements<IDBTemplateItemMetadata>();
})

double TDBTemplateItemMetadata::GetCalculatedDuration(TDBTemplateItemDurationType iKind) const
{
    return RunInRead([&] { return fCalculatedDurations.at(size_t(iKind)); });
}

void TDBTemplateItemMetadata::SetCalculatedDuration(TDBTemplateItemDurationType iKind, double iValue)
{
    RunInUpdate([&] { fCalculatedDurations.at(size_t(iKind)) = iValue; });
}

TDBTemplateItemStatusFlags TDBTemplateItemMetadata::GetStatusFlags() const
{
    return LockedRead(fStatusFlags);
}

void TDBTemplateItemMetadata::SetStatusFlags(TDBTemplateItemStatusFlags iValue)
{
    RunInUpdate([&] { fStatusFlags = iValue; });
}

void TDBTemplateItemMetadata::DoBeginUpdate()
{
    TSerializableListMetadata::DoBeginUpdate();
    fLastCalculatedDurations = fCalculatedDurations;
    fLastStatusFlags = fStatusFlags;
}

void TDBTemplateItemMetadata::DoEndUpdate()
{
    TSerializableListMetadata::DoEndUpdate();
    if (fStatusFlags != fLastStatusFlags || fCalculatedDurations != fLastCalculatedDurations)
        MarkChanged(cTimingChanged);
}

// ---- TDBTemplate ----

KV_DEFINE_CLASS(TDBTemplate, [](TClassInfoBuilder<TDBTemplate>& b) {
    b.Implements<IDBTemplate, ISerializableList, IDBSchedulingTemplate>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("DBTemplate")));
    b.Attribute(ListGUIDAttribute(IDBTemplate::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IDBTemplateItem::InterfaceID()));
    b.Field("fName", &TDBTemplate::fName, PersistentStringAttribute(QStringLiteral("Name"), QString(), true));
    b.Field("fDescription", &TDBTemplate::fDescription,
            PersistentStringAttribute(QStringLiteral("Description"), QString(), true));
    b.Field("fPostprocessingScript", &TDBTemplate::fPostprocessingScript,
            PersistentStringAttribute(QStringLiteral("PostprocessingScript"), QString(), true));
    b.Field("fOptions", &TDBTemplate::fOptions, PersistentEnumSetListAttribute(cOptionsKey, QString(), true));
})

TDBTemplate::TDBTemplate(IInstanceData* iInstance) : TSerializableList(iInstance, true) {}

QString TDBTemplate::GetID() const { return LockedRead(fID); }
void TDBTemplate::SetID(const QString& iValue) { LockedWrite(fID, iValue); }
QString TDBTemplate::GetName() const { return LockedRead(fName); }
void TDBTemplate::SetName(const QString& iValue) { LockedWrite(fName, iValue); }
QString TDBTemplate::GetDescription() const { return LockedRead(fDescription); }
void TDBTemplate::SetDescription(const QString& iValue) { LockedWrite(fDescription, iValue); }
QString TDBTemplate::GetPostprocessingScript() const { return LockedRead(fPostprocessingScript); }
void TDBTemplate::SetPostprocessingScript(const QString& iValue) { LockedWrite(fPostprocessingScript, iValue); }
TDBTemplateOptions TDBTemplate::GetOptions() const { return LockedRead(fOptions); }
void TDBTemplate::SetOptions(TDBTemplateOptions iValue) { LockedWrite(fOptions, iValue); }

TRef<IDBTemplateItem> TDBTemplate::GetItem(int iIndex) const
{
    return RunInRead([&] { return TRef<IDBTemplateItem>(InternalGetItem(iIndex)); });
}

TRef<IDBTemplateItemMetadata> TDBTemplate::GetMetadata(int iIndex) const
{
    return RunInRead([&] { return TRef<IDBTemplateItemMetadata>(InternalGetMetadata(iIndex)); });
}

IDBTemplateItem* TDBTemplate::InternalGetItem(int iIndex) const
{
    // ItemAt raises EArgumentOutOfRangeException outside the list.
    return QueryForced<IDBTemplateItem>(ItemAt(iIndex)).Get();
}

IDBTemplateItemMetadata* TDBTemplate::InternalGetMetadata(int iIndex) const
{
    return Query<IDBTemplateItemMetadata>(MetadataAt(iIndex)).Get();
}

void TDBTemplate::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IDBTemplateItem>(iItem);
}

TRef<IInterface> TDBTemplate::CreateMetadata(IInterface* /*iItem*/)
{
    return MakeInstanceObject<TDBTemplateItemMetadata>(Instance(), this);
}

void TDBTemplate::IncrementUpdateState()
{
    TSerializableList::IncrementUpdateState();
    CalculateTiming();
}

void TDBTemplate::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TSerializableList::SaveFieldsToXML(iNode, iFilter);
    // The empty set equals the field's default, so the serializer leaves it
    // out; stored templates say "-" for it.
    if (fOptions.IsEmpty())
        iNode->SetAttribute(cOptionsKey, cNoOptions);
}

TRef<IPersistentObject> TDBTemplate::SaveFields(quint32 iFilter) const
{
    const TRef<IPersistentObject> fields = TSerializableList::SaveFields(iFilter);
    if (!fOptions.IsEmpty())
        return fields;
    // In its place among the fields, before the items.
    TRef<IPersistentObject> result = CreatePersistentObject();
    for (const QString& name : fields->GetNamesArray()) {
        if (name == QLatin1String("Items"))
            result->SetString(cOptionsKey, cNoOptions);
        result->SetValue(name, fields->GetValue(name));
    }
    return result;
}

void TDBTemplate::CalculateTiming()
{
    // Runs inside the template's outermost EndUpdate, with the lock held.
    const int count = ItemCount();
    if (count == 0)
        return;
    std::vector<IDBTemplateItem*> items(size_t(count), nullptr);
    std::vector<IDBTemplateItemMetadata*> metadata(size_t(count), nullptr);
    for (int index = 0; index < count; ++index) {
        items[size_t(index)] = InternalGetItem(index);
        metadata[size_t(index)] = InternalGetMetadata(index);
        if (!metadata[size_t(index)])
            throw EAssertionFailed(QStringLiteral("Entry %1 of a template has no timing metadata").arg(index));
    }

    int begun = 0;
    const auto endAll = [&] {
        for (int index = 0; index < begun; ++index)
            metadata[size_t(index)]->EndUpdate();
    };
    try {
        for (; begun < count; ++begun)
            metadata[size_t(begun)]->BeginUpdate();

        struct TEntry
        {
            TTiming Timing = timNormal;
            double StoredDuration = 0.0;
            bool Infinite = false;
            double FixTime = 0.0;
            qint32 FixTimeFrame = 0;
            double Offset = 0.0;
            double Duration = 0.0;
            TDBTemplateItemStatusFlags Flags;
        };
        std::vector<TEntry> entries(static_cast<size_t>(count));
        for (int index = 0; index < count; ++index) {
            TEntry& entry = entries[size_t(index)];
            IDBTemplateItem* item = items[size_t(index)];
            entry.Timing = item->GetTiming();
            entry.StoredDuration = item->GetDuration();
            entry.Infinite = item->GetInfinite();
            entry.FixTime = item->GetFixTime().Value();
            entry.FixTimeFrame = item->GetFixTimeFrame();
            IDBTemplateItemMetadata* data = metadata[size_t(index)];
            entry.Offset = data->GetCalculatedDuration(tidtOffset);
            entry.Duration = data->GetCalculatedDuration(tidtDuration);
            entry.Flags = data->GetStatusFlags();
        }
        const auto setOffset = [&](int iIndex, double iValue) {
            entries[size_t(iIndex)].Offset = iValue;
            metadata[size_t(iIndex)]->SetCalculatedDuration(tidtOffset, iValue);
        };
        const auto setDuration = [&](int iIndex, double iValue) {
            entries[size_t(iIndex)].Duration = iValue;
            metadata[size_t(iIndex)]->SetCalculatedDuration(tidtDuration, iValue);
        };
        const auto setUnderrun = [&](int iIndex, double iValue) {
            metadata[size_t(iIndex)]->SetCalculatedDuration(tidtUnderrun, iValue);
        };
        const auto setFlags = [&](int iIndex, std::initializer_list<TDBTemplateItemStatusFlag> iInclude,
                                  std::initializer_list<TDBTemplateItemStatusFlag> iExclude) {
            TDBTemplateItemStatusFlags& flags = entries[size_t(iIndex)].Flags;
            for (const TDBTemplateItemStatusFlag flag : iInclude)
                flags.Include(flag);
            for (const TDBTemplateItemStatusFlag flag : iExclude)
                flags.Exclude(flag);
            metadata[size_t(iIndex)]->SetStatusFlags(flags);
        };

        double pos = 0.0;
        bool afterInfinite = false;
        for (int i = 0; i < count; ++i) {
            const TEntry& entry = entries[size_t(i)];
            setDuration(i, entry.StoredDuration);
            setUnderrun(i, 0.0);
            if (entry.Timing == timHard || entry.Timing == timSoft) {
                double start = entry.FixTime * cTemplateSecondsPerDay;
                setOffset(i, start);
                setFlags(i, {}, {tisfOverflow});
                afterInfinite = false;
                bool leadIn = true;
                int first = i;
                bool joined = false;
                for (int j = i - 1; j >= 0; --j) {
                    const TEntry& before = entries[size_t(j)];
                    if (leadIn && before.Timing == timBacktimed && !before.Infinite) {
                        start -= before.StoredDuration;
                        first = j;
                        continue;
                    }
                    leadIn = false;
                    if (before.Offset != -1.0 && before.Offset <= start) {
                        if (before.Infinite) {
                            setUnderrun(first, 0.0);
                            setDuration(j, start - before.Offset);
                        } else {
                            const double end = before.Offset + before.StoredDuration;
                            if (start > end) {
                                setUnderrun(first, start - end);
                            } else if (entry.Timing == timSoft) {
                                start = entry.FixTimeFrame < 1 ? end : std::min(start + entry.FixTimeFrame, end);
                            }
                            setDuration(j, std::min(start - before.Offset, before.Duration));
                        }
                        joined = true;
                        break;
                    }
                    // Starts after the group, or never: it cannot play.
                    setFlags(j, {tisfOverflow}, {tisfFixedStart});
                    setUnderrun(j, 0.0);
                    setDuration(j, 0.0);
                }
                if (!joined)
                    setUnderrun(first, std::max(start, 0.0));
                for (int k = first; k <= i; ++k) {
                    setOffset(k, start);
                    setDuration(k, entries[size_t(k)].StoredDuration);
                    setFlags(k, {tisfFixedStart}, {tisfOverflow});
                    start += entries[size_t(k)].StoredDuration;
                }
                pos = entries[size_t(i)].Offset + entry.StoredDuration;
            } else if (afterInfinite) {
                setOffset(i, -1.0);
                setFlags(i, {tisfOverflow}, {tisfFixedStart});
                setDuration(i, 0.0);
            } else {
                // A fixed start left from an earlier pass no longer holds;
                // a group laid out later in this pass sets it again.
                setFlags(i, {}, {tisfOverflow, tisfFixedStart});
                setOffset(i, pos);
                pos += entry.StoredDuration;
            }
            if (entry.Infinite)
                afterInfinite = true;
        }
    } catch (...) {
        endAll();
        throw;
    }
    endAll();
}

// ---- documents ----

TRef<IDBTemplate> ParseDBTemplateXML(IInstanceData* iInstance, const QString& iXML)
{
    if (DeclaresDocumentType(iXML))
        throw EMessage(QStringLiteral("A document type or entity is not allowed in a template document"));
    const TRef<ISXMLDocument> document = CreateXMLDocFromXML(iXML);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (!root)
        throw EXMLDocError(QStringLiteral("The template document holds no element"));
    const TRef<TDBTemplate> result = MakeInstanceObject<TDBTemplate>(iInstance);
    result->LoadFromXML(root.Get());
    return TRef<IDBTemplate>(result.Get());
}

TRef<IDBTemplate> ParseDBTemplateJSON(IInstanceData* iInstance, const IPersistentStorage* iDocument)
{
    const TRef<TDBTemplate> result = MakeInstanceObject<TDBTemplate>(iInstance);
    result->Load(iDocument);
    return TRef<IDBTemplate>(result.Get());
}

QList<TClass> DBTemplateClasses()
{
    return DBTemplateItemClasses() << ClassOf<TDBTemplate>();
}

void RegisterDBTemplateClasses(IFactory& iFactory)
{
    for (const TClass templateClass : DBTemplateClasses())
        ProvideClass(&iFactory, templateClass, 0);
}
