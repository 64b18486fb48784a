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

// What the timing pass reads of an entry once and keeps up to date.
struct TTimingEntry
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

// One timing pass over a template's entries, in order: entries play one
// after the other from the hour's start; a hard or soft fixed time starts
// its entry there, with the backtimed entries right before it as its lead
// in, cutting (or, soft, delaying) what plays before; after an infinite
// entry nothing plays until the next fixed time. Every value set is
// written through to the entry's metadata at once.
class TTemplateTimingPass
{
public:
    TTemplateTimingPass(const std::vector<IDBTemplateItem*>& iItems,
                        const std::vector<IDBTemplateItemMetadata*>& iMetadata)
        : fMetadata(iMetadata), fEntries(iItems.size())
    {
        for (size_t index = 0; index < iItems.size(); ++index) {
            TTimingEntry& entry = fEntries[index];
            IDBTemplateItem* item = iItems[index];
            entry.Timing = item->GetTiming();
            entry.StoredDuration = item->GetDuration();
            entry.Infinite = item->GetInfinite();
            entry.FixTime = item->GetFixTime().Value();
            entry.FixTimeFrame = item->GetFixTimeFrame();
            IDBTemplateItemMetadata* data = iMetadata[index];
            entry.Offset = data->GetCalculatedDuration(tidtOffset);
            entry.Duration = data->GetCalculatedDuration(tidtDuration);
            entry.Flags = data->GetStatusFlags();
        }
    }

    void Run()
    {
        double pos = 0.0;
        bool afterInfinite = false;
        for (int i = 0; i < int(fEntries.size()); ++i) {
            const TTimingEntry& entry = fEntries[size_t(i)];
            SetDuration(i, entry.StoredDuration);
            SetUnderrun(i, 0.0);
            if (entry.Timing == timHard || entry.Timing == timSoft) {
                pos = LayOutFixedGroup(i);
                afterInfinite = false;
            } else if (afterInfinite) {
                SetOffset(i, -1.0);
                SetFlags(i, {tisfOverflow}, {tisfFixedStart});
                SetDuration(i, 0.0);
            } else {
                // A fixed start left from an earlier pass no longer holds;
                // a group laid out later in this pass sets it again.
                SetFlags(i, {}, {tisfOverflow, tisfFixedStart});
                SetOffset(i, pos);
                pos += entry.StoredDuration;
            }
            if (entry.Infinite)
                afterInfinite = true;
        }
    }

private:
    // The group of the fixed-time entry iFixed and its lead in; joins it to
    // what plays before and gives the position after the fixed entry.
    double LayOutFixedGroup(int iFixed)
    {
        const TTimingEntry& entry = fEntries[size_t(iFixed)];
        double start = entry.FixTime * cTemplateSecondsPerDay;
        SetOffset(iFixed, start);
        SetFlags(iFixed, {}, {tisfOverflow});
        int first = iFixed;
        while (first > 0 && fEntries[size_t(first - 1)].Timing == timBacktimed && !fEntries[size_t(first - 1)].Infinite) {
            --first;
            start -= fEntries[size_t(first)].StoredDuration;
        }
        if (!JoinPredecessor(first, entry, start))
            SetUnderrun(first, std::max(start, 0.0));
        for (int k = first; k <= iFixed; ++k) {
            SetOffset(k, start);
            SetDuration(k, fEntries[size_t(k)].StoredDuration);
            SetFlags(k, {tisfFixedStart}, {tisfOverflow});
            start += fEntries[size_t(k)].StoredDuration;
        }
        return fEntries[size_t(iFixed)].Offset + entry.StoredDuration;
    }

    // Walks back from the group starting at iFirst to the last entry that
    // starts no later than the group: it is cut to end at the group's start
    // (a soft fixed time may move ioStart to that entry's end instead), and
    // the gap is the group's underrun. The entries in between cannot play.
    // False when no entry before the group starts in time.
    bool JoinPredecessor(int iFirst, const TTimingEntry& iFixed, double& ioStart)
    {
        for (int j = iFirst - 1; j >= 0; --j) {
            const TTimingEntry& before = fEntries[size_t(j)];
            if (before.Offset != -1.0 && before.Offset <= ioStart) {
                if (before.Infinite) {
                    SetUnderrun(iFirst, 0.0);
                    SetDuration(j, ioStart - before.Offset);
                } else {
                    const double end = before.Offset + before.StoredDuration;
                    if (ioStart > end)
                        SetUnderrun(iFirst, ioStart - end);
                    else if (iFixed.Timing == timSoft)
                        ioStart = iFixed.FixTimeFrame < 1 ? end : std::min(ioStart + iFixed.FixTimeFrame, end);
                    SetDuration(j, std::min(ioStart - before.Offset, before.Duration));
                }
                return true;
            }
            // Starts after the group, or never: it cannot play.
            SetFlags(j, {tisfOverflow}, {tisfFixedStart});
            SetUnderrun(j, 0.0);
            SetDuration(j, 0.0);
        }
        return false;
    }

    void SetOffset(int iIndex, double iValue)
    {
        fEntries[size_t(iIndex)].Offset = iValue;
        fMetadata[size_t(iIndex)]->SetCalculatedDuration(tidtOffset, iValue);
    }
    void SetDuration(int iIndex, double iValue)
    {
        fEntries[size_t(iIndex)].Duration = iValue;
        fMetadata[size_t(iIndex)]->SetCalculatedDuration(tidtDuration, iValue);
    }
    void SetUnderrun(int iIndex, double iValue)
    {
        fMetadata[size_t(iIndex)]->SetCalculatedDuration(tidtUnderrun, iValue);
    }
    void SetFlags(int iIndex, std::initializer_list<TDBTemplateItemStatusFlag> iInclude,
                  std::initializer_list<TDBTemplateItemStatusFlag> iExclude)
    {
        TDBTemplateItemStatusFlags& flags = fEntries[size_t(iIndex)].Flags;
        for (const TDBTemplateItemStatusFlag flag : iInclude)
            flags.Include(flag);
        for (const TDBTemplateItemStatusFlag flag : iExclude)
            flags.Exclude(flag);
        fMetadata[size_t(iIndex)]->SetStatusFlags(flags);
    }

    const std::vector<IDBTemplateItemMetadata*>& fMetadata;
    std::vector<TTimingEntry> fEntries;
};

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
        TTemplateTimingPass(items, metadata).Run();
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
