/*
 * Puts a lock around a line list, either its own or one passed in, and gives it load and save
 * forms for value trees and XML. Reading calls hold the mutex while they run; changing calls go
 * through WithinUpdate, which holds it and also opens the list's update bracket, so a compound
 * change is one step for other threads and one pair of notifications. Calls nest, as when Assign
 * uses AddStrings or an enumerator reads a line, so the mutex must let the thread that holds it
 * lock it again. A lock has to be given back on the thread that took it.
 */
#include "Foundation/StringsAdapter.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/TextTools.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <type_traits>
#include <utility>

namespace {

// Passing one mutex to several adapters puts them under one lock; passing none gives each its own.
TRef<IMutex> MutexOrNew(TRef<IMutex> iMutex)
{
    return iMutex ? std::move(iMutex) : TRef<IMutex>(MakeRef<TMutex>());
}

// Holds another list's read lock for a scope.
class TReadLock
{
public:
    explicit TReadLock(const IStrings& iList) : fList(iList) { fList.BeginRead(); }
    ~TReadLock() { fList.EndRead(); }
    TReadLock(const TReadLock&) = delete;
    TReadLock& operator=(const TReadLock&) = delete;

private:
    // A reference only, so the list has to outlive the scope.
    const IStrings& fList;
};

// The last child element of iItem named iName, or empty.
TRef<ISXMLNode> LastChildNamed(ISXMLNode& iItem, const QString& iName)
{
    // Each further match replaces the one found before; LoadMapFromXML tests the result for null.
    TRef<ISXMLNode> found;
    const TRef<ISXMLNodeList> children = iItem.GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
        TRef<ISXMLNode> child = children->GetItem(i);
        if (child->GetNodeName() == iName)
            found = std::move(child);
    }
    return found;
}

} // namespace

// ---- Construction -------------------------------------------------------------

TStringsAdapter::TStringsAdapter() : TStringsAdapter(TRef<IMutex>()) {}

TStringsAdapter::TStringsAdapter(const QStringList& iStrings) : TStringsAdapter()
{
    // Goes to the list directly, without lock or bracket: no other thread can know the object yet.
    for (const QString& line : iStrings)
        fStrings->Add(line);
}

// The wrapped list stays the caller's and must outlive the adapter; fStringList is then null.
// fStrings is set from fStringList, so fStringList must be declared before it in the class. In a
// build without assertions a null iStrings gives an adapter with an empty list of its own.
TStringsAdapter::TStringsAdapter(TStringList* iStrings, TRef<IMutex> iMutex)
    : fMutex(MutexOrNew(std::move(iMutex)))
    , fStringList(iStrings ? nullptr : std::make_unique<TStringList>())
    , fStrings(iStrings ? iStrings : fStringList.get())
{
    Q_ASSERT_X(iStrings, "TStringsAdapter", "no list to wrap");
}

TStringsAdapter::TStringsAdapter(TRef<IMutex> iMutex)
    : fMutex(MutexOrNew(std::move(iMutex))), fStringList(std::make_unique<TStringList>()), fStrings(fStringList.get())
{
}

TStringsAdapter::~TStringsAdapter() = default;

TRef<TStringsAdapter> TStringsAdapter::CreateWithMutex(TRef<IMutex> iMutex)
{
    return TRef<TStringsAdapter>::Adopt(new TStringsAdapter(std::move(iMutex)));
}

// The copy gets a mutex of its own, so using it does not wait for users of the source. A null
// source gives an empty list.
TRef<TStringsAdapter> TStringsAdapter::CreateCloned(const IStrings* iSource)
{
    TRef<TStringsAdapter> copy = MakeRef<TStringsAdapter>();
    copy->CopyFrom(iSource);
    return copy;
}

void TStringsAdapter::CopyFrom(const IStrings* iSource)
{
    // Meant for a list just made: the lines are added without lock or bracket, and any earlier
    // ones would end up mixed with the copy.
    Q_ASSERT(OwnsList() && fStrings->GetCount() == 0);
    if (!iSource)
        return;
    // Held over the whole copy, so that the count, the lines and the modes belong to one state.
    TReadLock lock(*iSource);
    const int count = iSource->GetCount();
    for (int i = 0; i < count; ++i)
        fStrings->AddObject(iSource->GetItem(i), iSource->GetData(i));
    // Set before the sorted mode, which would otherwise sort by the wrong case rule and have to
    // sort again.
    fStrings->SetCaseSensitive(iSource->GetCaseSensitive());
    // Last, so the copy is sorted once and keeps the duplicates the source had.
    fStrings->SetSorted(iSource->GetSorted());
}

// ---- Brackets -----------------------------------------------------------------

// The lock is taken before the list's bracket opens and released after it
// closes: the list's update counter and its notifications are never touched
// by two threads at once.
void TStringsAdapter::BeginUpdate()
{
    fMutex->Lock();
    try {
        // The OnChanging handler may run here. If it throws, the lock is given back at once, so a
        // caller must not answer a BeginUpdate that threw with EndUpdate.
        fStrings->BeginUpdate();
    } catch (...) {
        fMutex->Unlock();
        throw;
    }
}

void TStringsAdapter::EndUpdate()
{
    try {
        // The OnChange handler may run here, still under the lock; the lock is given back even if
        // it throws.
        fStrings->EndUpdate();
    } catch (...) {
        fMutex->Unlock();
        throw;
    }
    fMutex->Unlock();
}

// Runs iAction between BeginUpdate and EndUpdate and hands on its result. If iAction throws, the
// bracket is closed and the exception goes on; nothing is rolled back, so changes made until then
// stay in the list.
template <class TAction>
decltype(auto) TStringsAdapter::WithinUpdate(TAction&& iAction)
{
    BeginUpdate();
    // A void result cannot be kept in a variable, so the two cases are written apart.
    if constexpr (std::is_void_v<std::invoke_result_t<TAction>>) {
        try {
            iAction();
        } catch (...) {
            EndUpdate();
            throw;
        }
        // Outside the try: EndUpdate gives the lock back even when it throws, and a catch around
        // it would give it back a second time.
        EndUpdate();
    } else {
        // The inner lambda lets the try block yield a value, which is then kept while the bracket
        // closes.
        auto result = [&] {
            try {
                return iAction();
            } catch (...) {
                EndUpdate();
                throw;
            }
        }();
        EndUpdate();
        return result;
    }
}

// Opens no update bracket, so reading sends no notifications. The lock ends with this call, so an
// action must return values and not references into the list.
template <class TAction>
decltype(auto) TStringsAdapter::WithinRead(TAction&& iAction) const
{
    TMutexLocker lock(*fMutex);
    return iAction();
}

void TStringsAdapter::BeginRead() const
{
    // The same mutex serves reading and writing, so two reading threads also wait for each other.
    fMutex->Lock();
}

void TStringsAdapter::EndRead() const
{
    fMutex->Unlock();
}

bool TStringsAdapter::BeginWrite()
{
    // Waits as long as needed and so has no failure to report. No update bracket is opened: each
    // change made before EndWrite notifies on its own.
    fMutex->Lock();
    return true;
}

void TStringsAdapter::EndWrite()
{
    fMutex->Unlock();
}

// ---- Lines --------------------------------------------------------------------

int TStringsAdapter::GetCount() const
{
    return WithinRead([&] { return fStrings->GetCount(); });
}

QString TStringsAdapter::GetItem(int iIndex) const
{
    return WithinRead([&] { return fStrings->Get(iIndex); });
}

void TStringsAdapter::SetItem(int iIndex, const QString& iValue)
{
    WithinUpdate([&] { fStrings->Put(iIndex, iValue); });
}

void TStringsAdapter::Delete(int iIndex)
{
    WithinUpdate([&] { fStrings->Delete(iIndex); });
}

void TStringsAdapter::Clear()
{
    // The bracket notifies even when the list is empty already, which TStringList::Clear alone
    // does not.
    WithinUpdate([&] { fStrings->Clear(); });
}

void TStringsAdapter::Assign(const IStrings* iValue)
{
    // Clearing first would lose the very lines to be copied.
    if (iValue == static_cast<const IStrings*>(this))
        return;
    // AddStrings locks and opens a bracket again inside this one; the two steps still count as one
    // change.
    WithinUpdate([&] {
        fStrings->Clear();
        AddStrings(iValue);
    });
}

// Hands back this same list, so calls can be chained. In sorted mode a line already present is not
// added again.
TRef<IStrings> TStringsAdapter::Add(const QString& iValue)
{
    WithinUpdate([&] { fStrings->Add(iValue); });
    return TRef<IStrings>(this);
}

TRef<IStrings> TStringsAdapter::AddValue(const QString& iName, const QString& iValue)
{
    SetValue(iName, iValue);
    return TRef<IStrings>(this);
}

TRef<IStrings> TStringsAdapter::AddValueOrEmpty(const QString& iName, const QString& iValue)
{
    WithinUpdate([&] {
        // With an empty value this removes the first line of that name, and the name is then added
        // anew with nothing after "=". In an unsorted list "a=1", "b=2" with an empty value for
        // "a" becomes "b=2", "a=".
        fStrings->SetValue(iName, iValue);
        if (iValue.isEmpty())
            fStrings->Add(iName + u'=');
    });
    return TRef<IStrings>(this);
}

void TStringsAdapter::AddObject(const QString& iValue, qint32 iData)
{
    WithinUpdate([&] { fStrings->AddObject(iValue, iData); });
}

void TStringsAdapter::AddStrings(const IStrings* iValues)
{
    Q_ASSERT(iValues);
    if (!iValues)
        return;
    WithinUpdate([&] {
        // Keeps other threads from changing the source between the count and the last line read.
        TReadLock lock(*iValues);
        // Counted once: a list added to itself is doubled, not endless.
        const int count = iValues->GetCount();
        for (int i = 0; i < count; ++i)
            fStrings->AddObject(iValues->GetItem(i), iValues->GetData(i));
    });
}

void TStringsAdapter::AddStringArray(const QStringList& iValues)
{
    WithinUpdate([&] {
        for (const QString& line : iValues)
            fStrings->Add(line);
    });
}

void TStringsAdapter::Insert(int iIndex, const QString& iValue)
{
    WithinUpdate([&] { fStrings->Insert(iIndex, iValue); });
}

qint32 TStringsAdapter::GetData(int iIndex) const
{
    return WithinRead([&] { return fStrings->GetData(iIndex); });
}

QStringList TStringsAdapter::ToStringArray() const
{
    return WithinRead([&] {
        QStringList lines;
        lines.reserve(fStrings->GetCount());
        for (int i = 0; i < fStrings->GetCount(); ++i)
            lines.append(fStrings->Get(i));
        return lines;
    });
}

QString TStringsAdapter::Join(const QString& iDelimiter) const
{
    // Joins a snapshot, after the lock has been given back.
    return ToStringArray().join(iDelimiter);
}

int TStringsAdapter::IndexOf(const QString& iValue) const
{
    return WithinRead([&] { return fStrings->IndexOf(iValue); });
}

bool TStringsAdapter::Contains(const QString& iValue) const
{
    return IndexOf(iValue) != -1;
}

// ---- Names and values -----------------------------------------------------------

QString TStringsAdapter::GetValue(const QString& iKey) const
{
    return WithinRead([&] { return fStrings->GetValue(iKey); });
}

void TStringsAdapter::SetValue(const QString& iKey, const QString& iValue)
{
    WithinUpdate([&] { fStrings->SetValue(iKey, iValue); });
}

QString TStringsAdapter::GetValueFromIndex(int iIndex) const
{
    return WithinRead([&] { return fStrings->GetValueFromIndex(iIndex); });
}

void TStringsAdapter::SetValueFromIndex(int iIndex, const QString& iValue)
{
    WithinUpdate([&] {
        // Also catches an empty value for a line that has none: "abc" or "a=" stays instead of
        // being deleted.
        if (fStrings->GetValueFromIndex(iIndex) == iValue)
            return;
        // Deleting moves the later lines up by one, which a caller looping over indexes must allow
        // for. A non-empty value goes through Put and so raises in sorted mode.
        if (iValue.isEmpty())
            fStrings->Delete(iIndex);
        else
            fStrings->Put(iIndex, fStrings->GetName(iIndex) + u'=' + iValue);
    });
}

TRef<IStrings> TStringsAdapter::GetAllValues() const
{
    return WithinRead([&] {
        // The new list is unsorted, so its entry i belongs to line i here: repeated values stay,
        // and a line without "=" gives an empty entry.
        TRef<TStringsAdapter> values = MakeRef<TStringsAdapter>();
        for (int i = 0; i < fStrings->GetCount(); ++i)
            values->fStrings->Add(fStrings->GetValueFromIndex(i));
        return TRef<IStrings>(values);
    });
}

QString TStringsAdapter::GetName(int iIndex) const
{
    return WithinRead([&] { return fStrings->GetName(iIndex); });
}

int TStringsAdapter::IndexOfName(const QString& iValue) const
{
    return WithinRead([&] { return fStrings->IndexOfName(iValue); });
}

void TStringsAdapter::MergeValues(const IStrings* iOther)
{
    Q_ASSERT(iOther);
    if (!iOther)
        return;
    // The other list's value wins. Delete and Add are used instead of SetValue, so an empty value
    // is kept as "name=" and sorted mode is allowed. In an unsorted list the name moves to the
    // end: "a=1", "b=2" merged with "a=3" gives "b=2", "a=3".
    WithinUpdate([&] {
        TReadLock lock(*iOther);
        for (int i = 0; i < iOther->GetCount(); ++i) {
            const QString name = iOther->GetName(i);
            const QString value = iOther->GetValueFromIndex(i);
            const int present = fStrings->IndexOfName(name);
            if (present >= 0)
                fStrings->Delete(present);
            fStrings->Add(name + u'=' + value);
        }
    });
}

// ---- Modes --------------------------------------------------------------------

bool TStringsAdapter::GetSorted() const
{
    // When OwnsList is false the answer is false, whatever mode the list itself is in, and
    // SetSorted does nothing; case sensitivity is handled alike. A clone made through this
    // interface is then unsorted and case-insensitive.
    return OwnsList() && WithinRead([&] { return fStrings->GetSorted(); });
}

void TStringsAdapter::SetSorted(bool iValue)
{
    if (OwnsList())
        WithinUpdate([&] { fStrings->SetSorted(iValue); });
}

bool TStringsAdapter::GetCaseSensitive() const
{
    return OwnsList() && WithinRead([&] { return fStrings->GetCaseSensitive(); });
}

void TStringsAdapter::SetCaseSensitive(bool iValue)
{
    if (OwnsList())
        WithinUpdate([&] { fStrings->SetCaseSensitive(iValue); });
}

TRef<IStrings> TStringsAdapter::Clone() const
{
    // CreateCloned reads through the interface and takes the read lock itself, so none is needed
    // here.
    return CreateCloned(this);
}

// ---- Text forms and files -------------------------------------------------------

QString TStringsAdapter::GetText() const
{
    return WithinRead([&] { return fStrings->GetText(); });
}

void TStringsAdapter::SetText(const QString& iValue)
{
    WithinUpdate([&] { fStrings->SetText(iValue); });
}

QString TStringsAdapter::GetCommaText() const
{
    return WithinRead([&] { return fStrings->GetCommaText(); });
}

void TStringsAdapter::SetCommaText(const QString& iValue)
{
    WithinUpdate([&] { fStrings->SetCommaText(iValue); });
}

void TStringsAdapter::LoadFromFile(const QString& iFilename)
{
    WithinUpdate([&] { fStrings->LoadFromFile(iFilename); });
}

void TStringsAdapter::SaveToFile(const QString& iFilename) const
{
    // Loading and saving hold the lock throughout the file access, so other threads using the list
    // wait that long.
    WithinRead([&] { fStrings->SaveToFile(iFilename); });
}

// ---- Ordering and sets ----------------------------------------------------------

void TStringsAdapter::Shuffle()
{
    // Asks the list directly, because the adapter's own GetSorted does not report the mode of a
    // list it does not own.
    WithinUpdate([&] {
        // Exchanging lines would break a sorted list's order.
        if (fStrings->GetSorted())
            return;
        // Seeded from the clock, so a given order cannot be called up again.
        std::mt19937_64 generator(
            static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
        // Each step fills position i with a line drawn from 0 to i, the one already there
        // included. Three lines give 3 choices and then 2, which makes the 6 possible orders, each
        // reached in one way.
        for (int i = fStrings->GetCount() - 1; i >= 1; --i) {
            std::uniform_int_distribution<int> position(0, i);
            fStrings->Exchange(i, position(generator));
        }
    });
}

void TStringsAdapter::SortNatural()
{
    // Lines that compare as 0 keep their order, as the sort beneath is stable.
    SortByCopy([](const TStringList& iList, int iIndex1, int iIndex2) {
        return CompareTextNatural(iList.Get(iIndex1), iList.Get(iIndex2));
    });
}

void TStringsAdapter::CustomSort(const TStringListSortCompare& iCompare)
{
    SortByCopy(iCompare);
}

// Sorts a private copy and writes it back, each line with its data. iCompare is handed the copy
// and not fStrings; if it throws, the list still has its lines, since Clear comes only afterwards.
void TStringsAdapter::SortByCopy(const TStringListSortCompare& iCompare)
{
    WithinUpdate([&] {
        // The copy would be in sorted mode as well, and a sorted list is not re-sorted.
        if (fStrings->GetSorted())
            return;
        TStringList copy;
        // Searches that iCompare makes in the copy then follow the same case rule as in the list.
        copy.SetCaseSensitive(fStrings->GetCaseSensitive());
        for (int i = 0; i < fStrings->GetCount(); ++i)
            copy.AddObject(fStrings->Get(i), fStrings->GetData(i));
        copy.CustomSort(iCompare);
        fStrings->Clear();
        for (int i = 0; i < copy.GetCount(); ++i)
            fStrings->AddObject(copy.Get(i), copy.GetData(i));
    });
}

// Sorted mode makes AddStrings skip lines already present. Repeats within this list stay, since
// sorting removes none: "b", "a", "b" with "a", "c" gives "a", "b", "b", "c". The result is in
// order but no longer in sorted mode, so its lines can be replaced by index.
TRef<IStrings> TStringsAdapter::Union(const IStrings* iOther) const
{
    TRef<TStringsAdapter> result = CreateCloned(this);
    result->SetSorted(true);
    result->AddStrings(iOther);
    result->SetSorted(false);
    return result;
}

TRef<IStrings> TStringsAdapter::Intersect(const IStrings* iOther) const
{
    TRef<TStringsAdapter> result = CreateCloned(this);
    Q_ASSERT(iOther);
    // In a build without assertions a null iOther gives back the whole copy.
    if (!iOther)
        return result;
    result->WithinUpdate([&] {
        TStringList& lines = *result->fStrings;
        // Runs from the end, so that deleting a line does not shift those still to be tested.
        // Whether two lines are equal is decided by iOther, not by this list.
        for (int i = lines.GetCount() - 1; i >= 0; --i)
            if (!iOther->Contains(lines.Get(i)))
                lines.Delete(i);
    });
    return result;
}

// ---- Value-tree forms -----------------------------------------------------------

void TStringsAdapter::Load(IPersistentStorage* iSource)
{
    WithinUpdate([&] {
        // Cleared first, so a null source, or one that is neither array nor object, leaves an
        // empty list.
        fStrings->Clear();
        if (!iSource)
            return;
        if (iSource->GetType() == ptArray) {
            const TRef<IPersistentArray> items = iSource->AsArray();
            for (int i = 0; i < items->GetCount(); ++i)
                fStrings->Add(items->GetItem(i)->AsString()->GetValue());
            return;
        }
        if (iSource->GetType() != ptObject)
            return;
        const TRef<IPersistentObject> members = iSource->AsObject();
        const QStringList names = members->GetNamesArray();
        const TRef<IPersistentArray> values = members->GetValues();
        // Relies on names and values having the same order and length. Members that are not
        // strings are skipped, and an empty string leaves no line, since SetValue removes a name
        // instead of storing it empty.
        for (int i = 0; i < values->GetCount(); ++i) {
            const TRef<IPersistentStorage> value = values->GetItem(i);
            if (value->GetType() == ptString)
                fStrings->SetValue(names[i], value->AsString()->GetValue());
        }
    });
}

TRef<IPersistentStorage> TStringsAdapter::Save() const
{
    return WithinRead([&] {
        // A name=value line is saved whole, as one array entry, and Load takes it back through its
        // array branch. The data values are not saved.
        const TRef<IPersistentArray> items = CreatePersistentArray();
        for (int i = 0; i < fStrings->GetCount(); ++i)
            items->AddString(fStrings->Get(i));
        return TRef<IPersistentStorage>(items);
    });
}

namespace {

// A name the name=value lines can hold: not empty, no "=" in it. Others are
// left out of a map that is read, rather than split into another name.
bool IsMapName(const QString& iName)
{
    // A name "a=b" with the value "c" would become "a=b=c" and read back as the name "a" with the
    // value "b=c".
    return !iName.isEmpty() && !iName.contains(u'=');
}

} // namespace

void TStringsAdapter::LoadMap(IPersistentStorage* iSource)
{
    WithinUpdate([&] {
        // Comes before the null check, so the list is empty also when that check raises.
        fStrings->Clear();
        if (!iSource)
            RaiseInterfaceNotSupported();
        const TRef<IPersistentObject> members = iSource->AsObject();
        const QStringList names = members->GetNamesArray();
        const TRef<IPersistentArray> values = members->GetValues();
        for (int i = 0; i < values->GetCount(); ++i) {
            // The value's type is not tested as in Load: each value is asked for its string.
            const QString value = values->GetItem(i)->AsString()->GetValue();
            if (IsMapName(names[i]))
                fStrings->SetValue(names[i], value);
        }
    });
}

TRef<IPersistentObject> TStringsAdapter::SaveMap() const
{
    return WithinRead([&] {
        const TRef<IPersistentObject> members = CreatePersistentObject();
        for (int i = 0; i < fStrings->GetCount(); ++i) {
            // A line without "=" and a line starting with it both have an empty name and are left
            // out.
            const QString name = fStrings->GetName(i);
            if (!name.isEmpty())
                members->SetString(name, fStrings->GetValueFromIndex(i));
        }
        return members;
    });
}

// ---- XML forms ------------------------------------------------------------------

void TStringsAdapter::LoadFromXML(ISXMLNode* iXML, const QString& iItemTag)
{
    WithinUpdate([&] {
        fStrings->Clear();
        if (!iXML)
            return;
        const TRef<ISXMLNodeList> children = iXML->GetChildNodes();
        for (int i = 0; i < children->GetCount(); ++i) {
            const TRef<ISXMLNode> child = children->GetItem(i);
            // An empty iItemTag takes every child node, whatever its name.
            if (iItemTag.isEmpty() || child->GetNodeName() == iItemTag)
                fStrings->Add(child->GetNodeText());
        }
    });
}

TRef<ISXMLNode> TStringsAdapter::SaveToXML(ISXMLDocument* iDocument, const QString& iElementName,
                                           const QString& iItemTag) const
{
    return WithinRead([&] {
        // The new element is returned and not attached here; placing it in a tree is the caller's
        // part.
        TRef<ISXMLNode> element = iDocument->CreateElement(iElementName);
        for (int i = 0; i < fStrings->GetCount(); ++i)
            element->AddChild(iItemTag, fStrings->Get(i));
        return element;
    });
}

void TStringsAdapter::LoadMapFromXML(ISXMLNode* iXML, const QString& iItemTag, const QString& iNameTag,
                                     const QString& iValueTag, bool iUseAttributes)
{
    WithinUpdate([&] {
        fStrings->Clear();
        if (!iXML)
            return;
        const TRef<ISXMLNodeList> children = iXML->GetChildNodes();
        for (int i = 0; i < children->GetCount(); ++i) {
            const TRef<ISXMLNode> item = children->GetItem(i);
            if (item->GetNodeName() != iItemTag)
                continue;
            // iNameTag and iValueTag name attributes in this mode and child elements in the other,
            // so reading needs the same choice that SaveMapAsXML was given.
            if (iUseAttributes) {
                const QString name = item->GetAttribute(iNameTag);
                // Of several items with one name the last wins, in the line the first one made; an
                // empty value removes that line again.
                if (IsMapName(name))
                    fStrings->SetValue(name, item->GetAttribute(iValueTag));
                continue;
            }
            const TRef<ISXMLNode> nameNode = LastChildNamed(*item, iNameTag);
            const TRef<ISXMLNode> valueNode = LastChildNamed(*item, iValueTag);
            // An item that lacks either element is ignored as a whole, and an earlier line of the
            // same name stays.
            if (!nameNode || !valueNode)
                continue;
            const QString name = nameNode->GetNodeText();
            if (IsMapName(name))
                fStrings->SetValue(name, valueNode->GetNodeText());
        }
    });
}

TRef<ISXMLNode> TStringsAdapter::SaveMapAsXML(ISXMLDocument* iDocument, const QString& iNodeName,
                                              const QString& iItemTag, const QString& iNameTag,
                                              const QString& iValueTag, bool iUseAttributes) const
{
    return WithinRead([&] {
        TRef<ISXMLNode> element = iDocument->CreateElement(iNodeName);
        for (int i = 0; i < fStrings->GetCount(); ++i) {
            // Nameless lines are passed over as in SaveMap; LoadMapFromXML would refuse an empty
            // name anyway.
            const QString name = fStrings->GetName(i);
            if (name.isEmpty())
                continue;
            const QString value = fStrings->GetValueFromIndex(i);
            const TRef<ISXMLNode> item = iDocument->CreateElement(iItemTag);
            if (iUseAttributes) {
                item->SetAttribute(iNameTag, name);
                item->SetAttribute(iValueTag, value);
            } else {
                item->AddChild(iNameTag, name);
                item->AddChild(iValueTag, value);
            }
            element->AppendChild(item.Get());
        }
        return element;
    });
}

// ---- Enumeration ----------------------------------------------------------------

TRef<IStringsEnumerator> TStringsAdapter::GetEnumerator()
{
    // The lock is held from here until the enumerator is destroyed, so other threads wait for the
    // whole walk.
    return MakeRef<TStringsEnumerator>(TRef<IStrings>(this));
}

TStringsEnumerator::TStringsEnumerator(TRef<IStrings> iList) : fList(std::move(iList))
{
    // fList is set by now, and its reference keeps the list alive until the destructor has called
    // EndRead.
    fList->BeginRead();
}

TStringsEnumerator::~TStringsEnumerator()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
        fList->EndRead();
    } catch (const ELockNotOwned&) {
        // Released on another thread than the one that made it: the lock
        // cannot be given back from here.
        Q_ASSERT_X(false, "TStringsEnumerator", "released on another thread than the one that made it");
    }
}

QString TStringsEnumerator::GetCurrent() const
{
    // Once MoveNext has returned false, fIndex is past the last line and this raises the list's
    // index error.
    return fList->GetItem(fIndex);
}

bool TStringsEnumerator::MoveNext()
{
    // Steps first and tests afterwards. The count is read anew each time, so lines that this
    // thread adds during the walk are visited too.
    ++fIndex;
    return fIndex < fList->GetCount();
}
