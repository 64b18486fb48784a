/*
 * Implements the nodes of a JSON value tree, an arena that serves memory in pieces from large
 * blocks, and loading and saving as JSON. Arrays keep items in a vector; objects keep named
 * entries in insertion order and add a hash index once they outgrow a linear scan. Bytes are
 * loaded through ParseUtf8, while AsJSon sends one writer down the tree through each node's
 * WriteJSON. Adding a node shares it, whereas Assign and Clone copy deeply. Concurrent readers may
 * race to build an index, but a change needs one thread and no readers.
 */
#include "Foundation/PersistentStorage.h"

#include "Foundation/FileTools.h"
#include "Foundation/JsonText.h"
#include "Foundation/StringsAdapter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
// Without the address sanitizer these only evaluate their arguments, so the calls further down
// need no #if of their own.
#define ASAN_POISON_MEMORY_REGION(iAddress, iSize) ((void)(iAddress), (void)(iSize))
#define ASAN_UNPOISON_MEMORY_REGION(iAddress, iSize) ((void)(iAddress), (void)(iSize))
#endif

namespace {

// Up to this many entries a linear scan beats hashing the name.
constexpr size_t cLinearLookupLimit = 32;

// The interfaces hand out the node itself whatever the caller's constness.
template <class I>
TRef<I> RefTo(const I* iNode)
{
    return TRef<I>(const_cast<I*>(iNode));
}

// Add and StoreEntry call this before they touch their containers, so a refused item leaves the
// tree as it was.
void CheckItem(const TRef<IPersistentStorage>& iItem)
{
    // An empty reference in a tree would fault on the next write or compare.
    if (!iItem)
        throw EArgumentOutOfRangeException(QStringLiteral("A value tree cannot hold an empty reference"));
}

// A tie goes to the even neighbour: 2.5 has the even floor 2 and stays there, 3.5 goes from 3 to
// 4, and -2.5 has the odd floor -3 and goes up to -2.
qint64 RoundHalfToEven(double iValue)
{
    // Done by hand so the floating-point rounding mode cannot change it.
    double rounded = std::floor(iValue);
    const double fraction = iValue - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0))
        rounded += 1;
    // The bounds are -2^63 and 2^63, the upper one excluded because it no longer fits. The test is
    // negated so that NaN, for which both comparisons are false, is refused too; casting such
    // values would be undefined.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        throw EConvertError(QStringLiteral("The number %1 is outside the 64-bit integer range").arg(FormatGeneralNumber(iValue)));
    return static_cast<qint64>(rounded);
}

// The result follows the default locale, so a "." may come out as ",". It is text for FindString's
// callers and not a JSON number.
QString LocaleNumberText(double iValue)
{
    QString text = FormatGeneralNumber(iValue);
    if (std::isfinite(iValue))
        text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

// The three bytes are the UTF-8 byte order mark, which is not part of the JSON text. Streams and
// files both come through here.
TRef<IPersistentStorage> ParseUtf8(QByteArrayView iBytes)
{
    if (iBytes.startsWith("\xEF\xBB\xBF"))
        iBytes = iBytes.sliced(3);
    return ParseJSONUtf8(iBytes);
}

} // namespace

// ---- TPersistentNodeArena ----------------------------------------------------

namespace {

// Sits directly before each piece handed out and names the block it came from, or null for a piece
// taken from operator new; Free tells the two apart by it. The alignment pads it to 16 bytes,
// which keeps the piece behind it on a 16-byte boundary as well.
struct alignas(16) TNodeHeader
{
    void* Block;
};

// 120 KB with malloc's own header: few blocks per text, yet below the size
// from which malloc maps each one from the system.
constexpr std::size_t cArenaBlockSize = 120 * 1024 - 16;
// What a block's count starts at while its arena hands out nodes from it.
constexpr qsizetype cBlockHold = qsizetype(1) << 40;

// The size is rounded up to a multiple of 16 so that the next header stays aligned: a 40-byte node
// takes 16 + 48 = 64 bytes.
std::size_t NodeFootprint(std::size_t iSize)
{
    return sizeof(TNodeHeader) + (iSize + alignof(TNodeHeader) - 1) / alignof(TNodeHeader) * alignof(TNodeHeader);
}

} // namespace

// Heads each arena block, with the pieces following in the same allocation. Its atomic count lets
// pieces be freed on other threads without a lock, while the arena counts what it hands out in the
// plain fHandedOut.
struct alignas(16) TPersistentNodeArena::TBlock
{
    // cBlockHold less the pieces freed while the arena fills the block; the
    // pieces not yet freed after that.
    std::atomic<qsizetype> Live{cBlockHold};
    static_assert(std::atomic<qsizetype>::is_always_lock_free);

    // Whoever brings the count to exactly zero frees the block. With 3 pieces handed out and 1
    // already freed, Live is cBlockHold - 1; Retire subtracts cBlockHold - 3, which leaves 2 for
    // the pieces still in use. The acquire-release order makes the other threads' last writes to
    // the block happen before it is destroyed.
    void Release(qsizetype iCount) noexcept
    {
        if (Live.fetch_sub(iCount, std::memory_order_acq_rel) != iCount)
            return;
        // Freed pieces were marked off limits one by one; the mark must be gone before the
        // destructor runs and the memory goes back.
        ASAN_UNPOISON_MEMORY_REGION(this, cArenaBlockSize);
        // Called by hand because the block was built with placement new in raw memory.
        this->~TBlock();
        ::operator delete(this);
    }
};

namespace {

// The innermost arena of this thread, or null. Being per thread, it lets allocation go without a
// lock.
thread_local TPersistentNodeArena* tCurrentArena = nullptr;

} // namespace

// Arenas nest like a stack: the newest serves the thread until its destructor puts the outer one
// back. They must therefore be destroyed in reverse order, on the thread that created them.
TPersistentNodeArena::TPersistentNodeArena()
    : fOuter(tCurrentArena)
{
    tCurrentArena = this;
}

TPersistentNodeArena::~TPersistentNodeArena()
{
    tCurrentArena = fOuter;
    Retire();
}

// Gives up the arena's hold on its block, which goes at once if all its pieces are freed and
// otherwise with the last of them, so pieces may outlive the arena. Clearing the pointers leaves
// no room, which makes the next AllocateHere fetch a new block.
void TPersistentNodeArena::Retire() noexcept
{
    if (fBlock)
        fBlock->Release(cBlockHold - fHandedOut);
    fBlock = nullptr;
    fNext = fEnd = nullptr;
    fHandedOut = 0;
}

// Serves the piece from the thread's current arena. Without one, or for a piece that would not fit
// even an empty block, operator new is used and the null Block tells Free so.
void* TPersistentNodeArena::Allocate(std::size_t iSize)
{
    if (TPersistentNodeArena* arena = tCurrentArena; arena && NodeFootprint(iSize) <= cArenaBlockSize - sizeof(TBlock))
        return arena->AllocateHere(iSize);
    auto* header = static_cast<TNodeHeader*>(::operator new(sizeof(TNodeHeader) + iSize));
    header->Block = nullptr;
    return header + 1;
}

void* TPersistentNodeArena::AllocateHere(std::size_t iSize)
{
    const std::size_t footprint = NodeFootprint(iSize);
    // A new or retired arena has both pointers null, so the room is 0 and the first piece takes
    // this branch too.
    if (footprint > std::size_t(fEnd - fNext)) {
        // Allocated before Retire, so that a failure here leaves the arena on its old block. The
        // unused tail of the old block is given up.
        void* memory = ::operator new(cArenaBlockSize);
        Retire();
        fBlock = new (memory) TBlock;
        fNext = static_cast<char*>(memory) + sizeof(TBlock);
        fEnd = static_cast<char*>(memory) + cArenaBlockSize;
    }
    auto* header = reinterpret_cast<TNodeHeader*>(fNext);
    header->Block = fBlock;
    fNext += footprint;
    // Live is not touched per piece; Retire settles the whole number in one atomic step.
    ++fHandedOut;
    return header + 1;
}

// Relies only on the header and its block, so it works after the arena is gone and on another
// thread. iSize must be the size given to Allocate, because it determines how much memory is
// marked off limits.
void TPersistentNodeArena::Free(void* iPiece, std::size_t iSize) noexcept
{
    TNodeHeader* header = static_cast<TNodeHeader*>(iPiece) - 1;
    auto* block = static_cast<TBlock*>(header->Block);
    if (!block) {
        ::operator delete(header);
        return;
    }
    // A piece freed inside a block that lives on is off limits all the same.
    ASAN_POISON_MEMORY_REGION(header, NodeFootprint(iSize));
    // block was read before the marking, which covers the header as well. The piece itself is not
    // reused; its memory returns with the whole block.
    block->Release(1);
}

// ---- TPersistentStorage ------------------------------------------------------

TRef<IPersistentNull> TPersistentStorage::AsNull() const
{
    // The base refuses each conversion and a node type overrides the one that fits it, so callers
    // check GetType() first or expect the exception.
    RaiseInterfaceNotSupported();
}

TRef<IPersistentNumber> TPersistentStorage::AsNumber() const
{
    RaiseInterfaceNotSupported();
}

TRef<IPersistentString> TPersistentStorage::AsString() const
{
    RaiseInterfaceNotSupported();
}

TRef<IPersistentBoolean> TPersistentStorage::AsBoolean() const
{
    RaiseInterfaceNotSupported();
}

TRef<IPersistentArray> TPersistentStorage::AsArray() const
{
    RaiseInterfaceNotSupported();
}

TRef<IPersistentObject> TPersistentStorage::AsObject() const
{
    RaiseInterfaceNotSupported();
}

// The default for node types without an answer of their own; arrays and objects are empty when
// they hold nothing. AddIfNotEmpty, TruncateValue and Truncate decide by this.
bool TPersistentStorage::IsEmpty() const
{
    return false;
}

QString TPersistentStorage::AsJSon(bool iIndent, bool iEscape) const
{
    TJsonTextWriter writer(iIndent, iEscape);
    WriteJSON(writer);
    return writer.TakeText();
}

void TPersistentStorage::Save(const QString& iFilename) const
{
    // The text is complete before the file is touched, so an exception while writing out the tree
    // leaves an existing file alone.
    WriteFileBytes(iFilename, AsJSon(true, true).toUtf8());
}

TRef<IPersistentArray> TPersistentStorage::CreateArray() const
{
    return MakeRef<TPersistentArray>();
}

TRef<IPersistentObject> TPersistentStorage::CreateObject() const
{
    return MakeRef<TPersistentObject>();
}

// ---- TPersistentNull ---------------------------------------------------------

TPersistentType TPersistentNull::GetType() const
{
    return ptNull;
}

TRef<IPersistentNull> TPersistentNull::AsNull() const
{
    return RefTo<IPersistentNull>(this);
}

// A null node has nothing to copy, whatever it is given.
void TPersistentNull::Assign(const IPersistentStorage&)
{
}

TRef<IPersistentStorage> TPersistentNull::Clone() const
{
    return MakeRef<TPersistentNull>();
}

bool TPersistentNull::Equals(const IPersistentStorage& iOther) const
{
    return iOther.GetType() == ptNull;
}

void TPersistentNull::WriteJSON(TJsonTextWriter& ioWriter) const
{
    ioWriter.WriteNull();
}

// ---- TPersistentNumber -------------------------------------------------------

TPersistentType TPersistentNumber::GetType() const
{
    return ptNumber;
}

// Hands out this very node and not a copy, so SetValue on the result changes the tree. The
// matching conversions of the other types do the same.
TRef<IPersistentNumber> TPersistentNumber::AsNumber() const
{
    return RefTo<IPersistentNumber>(this);
}

void TPersistentNumber::Assign(const IPersistentStorage& iOther)
{
    // AsNumber() raises for a node of another type before the store, so a failed Assign keeps the
    // old value. Strings and booleans work alike.
    fValue = iOther.AsNumber()->GetValue();
}

TRef<IPersistentStorage> TPersistentNumber::Clone() const
{
    return MakeRef<TPersistentNumber>(fValue);
}

// The type is tested first because AsNumber() raises on other nodes. The comparison is that of
// doubles, so NaN equals nothing, not even its own clone.
bool TPersistentNumber::Equals(const IPersistentStorage& iOther) const
{
    return iOther.GetType() == ptNumber && iOther.AsNumber()->GetValue() == fValue;
}

void TPersistentNumber::WriteJSON(TJsonTextWriter& ioWriter) const
{
    ioWriter.WriteNumber(fValue);
}

double TPersistentNumber::GetValue() const
{
    return fValue;
}

void TPersistentNumber::SetValue(double iValue)
{
    fValue = iValue;
}

// Raises EConvertError for NaN, infinities and numbers beyond 64 bits.
qint64 TPersistentNumber::GetIntValue() const
{
    return RoundHalfToEven(fValue);
}

// ---- TPersistentString -------------------------------------------------------

TPersistentType TPersistentString::GetType() const
{
    return ptString;
}

TRef<IPersistentString> TPersistentString::AsString() const
{
    return RefTo<IPersistentString>(this);
}

void TPersistentString::Assign(const IPersistentStorage& iOther)
{
    fValue = iOther.AsString()->GetValue();
}

TRef<IPersistentStorage> TPersistentString::Clone() const
{
    return MakeRef<TPersistentString>(fValue);
}

bool TPersistentString::Equals(const IPersistentStorage& iOther) const
{
    return iOther.GetType() == ptString && iOther.AsString()->GetValue() == fValue;
}

void TPersistentString::WriteJSON(TJsonTextWriter& ioWriter) const
{
    ioWriter.WriteString(fValue);
}

QString TPersistentString::GetValue() const
{
    return fValue;
}

void TPersistentString::SetValue(const QString& iValue)
{
    fValue = iValue;
}

// ---- TPersistentBoolean ------------------------------------------------------

TPersistentType TPersistentBoolean::GetType() const
{
    return ptBoolean;
}

TRef<IPersistentBoolean> TPersistentBoolean::AsBoolean() const
{
    return RefTo<IPersistentBoolean>(this);
}

void TPersistentBoolean::Assign(const IPersistentStorage& iOther)
{
    fValue = iOther.AsBoolean()->GetValue();
}

TRef<IPersistentStorage> TPersistentBoolean::Clone() const
{
    return MakeRef<TPersistentBoolean>(fValue);
}

bool TPersistentBoolean::Equals(const IPersistentStorage& iOther) const
{
    return iOther.GetType() == ptBoolean && iOther.AsBoolean()->GetValue() == fValue;
}

void TPersistentBoolean::WriteJSON(TJsonTextWriter& ioWriter) const
{
    ioWriter.WriteBoolean(fValue);
}

bool TPersistentBoolean::GetValue() const
{
    return fValue;
}

void TPersistentBoolean::SetValue(bool iValue)
{
    fValue = iValue;
}

// ---- TPersistentArray --------------------------------------------------------

TPersistentArray::TPersistentArray(TPersistentItems iItems)
    : fItems(std::move(iItems))
{
    // Refusing empty references on the way in lets the other methods use the items without a test.
    std::for_each(fItems.begin(), fItems.end(), CheckItem);
}

TPersistentType TPersistentArray::GetType() const
{
    return ptArray;
}

TRef<IPersistentArray> TPersistentArray::AsArray() const
{
    return RefTo<IPersistentArray>(this);
}

void TPersistentArray::Assign(const IPersistentStorage& iOther)
{
    // Both sides are compared as the same interface, since one object can have different addresses
    // for its different base classes.
    if (&iOther == static_cast<const IPersistentStorage*>(this))
        return;
    // Raises for anything but an array, before this one has changed.
    const TRef<IPersistentArray> source = iOther.AsArray();
    // Cloned before this array lets go of its items, which may include the source.
    TPersistentItems items;
    const int count = source->GetCount();
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.push_back(source->GetItem(i)->Clone());
    // The old items are released with the local vector, after the new ones are in place. If a
    // Clone throws, the swap is never reached and the array keeps its content.
    fItems.swap(items);
}

// Copies the tree below as well. A node that stands in two places becomes two separate copies.
TRef<IPersistentStorage> TPersistentArray::Clone() const
{
    TPersistentItems items;
    items.reserve(fItems.size());
    for (const TRef<IPersistentStorage>& item : fItems)
        items.push_back(item->Clone());
    return MakeRef<TPersistentArray>(std::move(items));
}

bool TPersistentArray::IsEmpty() const
{
    return fItems.empty();
}

// Position counts: [1, 2] differs from [2, 1]. The counts must agree first, which also keeps
// GetItem(i) in range.
bool TPersistentArray::Equals(const IPersistentStorage& iOther) const
{
    if (iOther.GetType() != ptArray)
        return false;
    const TRef<IPersistentArray> other = iOther.AsArray();
    if (other->GetCount() != GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        if (!fItems[i]->Equals(*other->GetItem(i)))
            return false;
    }
    return true;
}

void TPersistentArray::WriteJSON(TJsonTextWriter& ioWriter) const
{
    ioWriter.OpenArray();
    for (size_t i = 0; i < fItems.size(); ++i) {
        ioWriter.BeginElement(i == 0);
        fItems[i]->WriteJSON(ioWriter);
    }
    ioWriter.CloseArray();
}

int TPersistentArray::GetCount() const
{
    return static_cast<int>(fItems.size());
}

void TPersistentArray::CheckIndex(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Array index %1 is out of range; the array holds %2 items").arg(iIndex).arg(GetCount()));
}

TRef<IPersistentStorage> TPersistentArray::GetItem(int iIndex) const
{
    CheckIndex(iIndex);
    return fItems[iIndex];
}

// Stores the reference itself, so caller and array share the node and a later change shows on both
// sides. A node must not end up below itself: Clone, Equals and WriteJSON recurse until they reach
// the leaves.
void TPersistentArray::Add(TRef<IPersistentStorage> iItem)
{
    CheckItem(iItem);
    fItems.push_back(std::move(iItem));
}

// The item is checked first because IsEmpty() is called through the reference.
void TPersistentArray::AddIfNotEmpty(TRef<IPersistentStorage> iItem)
{
    CheckItem(iItem);
    if (!iItem->IsEmpty())
        fItems.push_back(std::move(iItem));
}

TRef<IPersistentNumber> TPersistentArray::AddNumber(double iValue)
{
    TRef<IPersistentNumber> item = MakeRef<TPersistentNumber>(iValue);
    fItems.push_back(item);
    return item;
}

TRef<IPersistentString> TPersistentArray::AddString(const QString& iValue)
{
    TRef<IPersistentString> item = MakeRef<TPersistentString>(iValue);
    fItems.push_back(item);
    return item;
}

TRef<IPersistentBoolean> TPersistentArray::AddBoolean(bool iValue)
{
    TRef<IPersistentBoolean> item = MakeRef<TPersistentBoolean>(iValue);
    fItems.push_back(item);
    return item;
}

// The returned reference is the stored node, so the caller fills it in place after it has joined
// the array.
TRef<IPersistentObject> TPersistentArray::AddObject()
{
    TRef<IPersistentObject> item = MakeRef<TPersistentObject>();
    fItems.push_back(item);
    return item;
}

void TPersistentArray::Delete(int iIndex)
{
    CheckIndex(iIndex);
    fItems.erase(fItems.begin() + iIndex);
}

void TPersistentArray::Clear()
{
    fItems.clear();
}

// Drops empty items from the end only, so the indices of the remaining ones hold: [{}, 1, [], {}]
// becomes [{}, 1]. It does not descend; an array that holds just {} is itself not empty.
TRef<IPersistentArray> TPersistentArray::Truncate()
{
    while (!fItems.empty() && fItems.back()->IsEmpty())
        fItems.pop_back();
    return RefTo<IPersistentArray>(this);
}

void TPersistentArray::Sort(const TPersistentComparison& iComparison)
{
    // A merge sort stays inside the range even when the comparison is not a
    // consistent order, which std::sort does not promise.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [&iComparison](const TRef<IPersistentStorage>& iLeft, const TRef<IPersistentStorage>& iRight) {
                         // A negative answer puts the left item first; items that compare equal
                         // keep their order.
                         return iComparison(*iLeft, *iRight) < 0;
                     });
}

// The enumerator works on the live array and not on a snapshot, so changes made during a walk show
// up in it.
TRef<IPersistentArrayEnumerator> TPersistentArray::GetEnumerator() const
{
    return MakeRef<TPersistentArrayEnumerator>(RefTo<IPersistentArray>(this));
}

// ---- TPersistentObject -------------------------------------------------------

TPersistentObject::~TPersistentObject()
{
    // fIndex is an atomic raw pointer, so the index has to be freed by hand.
    delete fIndex.load(std::memory_order_acquire);
}

TPersistentType TPersistentObject::GetType() const
{
    return ptObject;
}

TRef<IPersistentObject> TPersistentObject::AsObject() const
{
    return RefTo<IPersistentObject>(this);
}

// Returned by the setters so that calls can be chained.
TRef<IPersistentObject> TPersistentObject::Self()
{
    return TRef<IPersistentObject>(this);
}

// Builds the table from name to position on first need and publishes it with one compare-and-swap,
// so const lookups need no lock. The release side of the swap makes the filled table visible to
// readers that load the pointer with acquire.
const TPersistentObject::TNameIndex& TPersistentObject::NameIndex() const
{
    TNameIndex* index = fIndex.load(std::memory_order_acquire);
    if (index)
        return *index;
    auto built = std::make_unique<TNameIndex>();
    built->reserve(static_cast<qsizetype>(fEntries.size()));
    for (size_t i = 0; i < fEntries.size(); ++i)
        built->insert(fEntries[i].Name, static_cast<int>(i));
    // Another reader may have published its index first; then that one is used.
    if (fIndex.compare_exchange_strong(index, built.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *built.release();
    // The failed exchange has put the winner's pointer into index, and built deletes the losing
    // table.
    return *index;
}

// Needed after any change that moves entries, because the index holds positions. No reader may be
// active, as it could still be using the table deleted here.
void TPersistentObject::DropIndex()
{
    delete fIndex.exchange(nullptr, std::memory_order_acq_rel);
}

// Gives -1 for an unknown name; letter case counts. An object with 32 entries is still scanned,
// and the first lookup with 33 builds the index.
int TPersistentObject::EntryIndexOf(const QString& iName) const
{
    if (fEntries.size() <= cLinearLookupLimit) {
        for (size_t i = 0; i < fEntries.size(); ++i) {
            if (fEntries[i].Name == iName)
                return static_cast<int>(i);
        }
        return -1;
    }
    return NameIndex().value(iName, -1);
}

// A known name keeps its place and only gets the new value; a new name goes to the end. This keeps
// names unique and in insertion order: storing "a" again in {"a", "b"} leaves "a" first. Replacing
// moves no entry, so the index stays valid.
void TPersistentObject::StoreEntry(QString iName, TRef<IPersistentStorage> iValue)
{
    CheckItem(iValue);
    const int position = EntryIndexOf(iName);
    if (position >= 0) {
        fEntries[position].Value = std::move(iValue);
        return;
    }
    // The capacity runs 4, 8, 16 and so on: doubling keeps long fills cheap, and starting at four
    // spares small objects a reallocation for nearly each entry.
    if (fEntries.size() == fEntries.capacity())
        fEntries.reserve(fEntries.capacity() < 4 ? 4 : fEntries.capacity() * 2);
    fEntries.push_back({std::move(iName), std::move(iValue)});
    // Changes belong to one thread, with no readers meanwhile.
    if (TNameIndex* index = fIndex.load(std::memory_order_relaxed))
        index->insert(fEntries.back().Name, static_cast<int>(fEntries.size() - 1));
}

// Only a hint: a vector's reserve never shrinks it, and zero or a negative count is ignored.
void TPersistentObject::Reserve(int iCount)
{
    if (iCount > 0)
        fEntries.reserve(static_cast<size_t>(iCount));
}

void TPersistentObject::DeleteEntry(int iPosition)
{
    // Later entries move down by one, which makes their indexed positions wrong; the next lookup
    // in a large object builds a new index.
    fEntries.erase(fEntries.begin() + iPosition);
    DropIndex();
}

void TPersistentObject::Assign(const IPersistentStorage& iOther)
{
    if (&iOther == static_cast<const IPersistentStorage*>(this))
        return;
    const TRef<IPersistentObject> source = iOther.AsObject();
    // Names and values are parallel lists: item i of one belongs to item i of the other.
    const QStringList names = source->GetNamesArray();
    const TRef<IPersistentArray> values = source->GetValues();
    // Cloned before this object lets go of its entries, which may include the source.
    TPersistentEntries entries;
    entries.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        entries.push_back({names[i], values->GetItem(static_cast<int>(i))->Clone()});
    // The index describes the old entries and must not survive the swap. It goes only now, after
    // the cloning that might throw.
    DropIndex();
    fEntries.swap(entries);
}

TRef<IPersistentStorage> TPersistentObject::Clone() const
{
    // Filled directly, since the names come from an existing object and need no search for
    // duplicates. The copy starts without an index.
    TRef<TPersistentObject> copy = MakeRef<TPersistentObject>();
    copy->fEntries.reserve(fEntries.size());
    for (const TPersistentObjectEntry& entry : fEntries)
        copy->fEntries.push_back({entry.Name, entry.Value->Clone()});
    return copy;
}

bool TPersistentObject::IsEmpty() const
{
    return fEntries.empty();
}

// Order does not count: {"a":1,"b":2} equals {"b":2,"a":1}. With unique names, equal counts and a
// match for each entry here leave no room for extra names on the other side.
bool TPersistentObject::Equals(const IPersistentStorage& iOther) const
{
    if (iOther.GetType() != ptObject)
        return false;
    const TRef<IPersistentObject> other = iOther.AsObject();
    if (other->GetCount() != GetCount())
        return false;
    TRef<IPersistentStorage> otherValue;
    for (const TPersistentObjectEntry& entry : fEntries) {
        if (!other->TryGetValue(entry.Name, otherValue) || !entry.Value->Equals(*otherValue))
            return false;
    }
    return true;
}

void TPersistentObject::WriteJSON(TJsonTextWriter& ioWriter) const
{
    ioWriter.OpenObject();
    for (size_t i = 0; i < fEntries.size(); ++i) {
        ioWriter.BeginElement(i == 0);
        ioWriter.WriteName(fEntries[i].Name);
        fEntries[i].Value->WriteJSON(ioWriter);
    }
    ioWriter.CloseObject();
}

int TPersistentObject::GetCount() const
{
    return static_cast<int>(fEntries.size());
}

void TPersistentObject::GetNames(QStringList& oNames) const
{
    oNames.clear();
    oNames.reserve(static_cast<qsizetype>(fEntries.size()));
    for (const TPersistentObjectEntry& entry : fEntries)
        oNames.append(entry.Name);
}

void TPersistentObject::GetNames(IStrings* oNames) const
{
    // Assign clears and fills inside one update bracket of the list.
    oNames->Assign(MakeRef<TStringsAdapter>(GetNamesArray()).Get());
}

QStringList TPersistentObject::GetNamesArray() const
{
    QStringList names;
    GetNames(names);
    return names;
}

// For names that must exist: it raises where TryGetValue and FindValue give an empty reference.
TRef<IPersistentStorage> TPersistentObject::GetValue(const QString& iName) const
{
    const int position = EntryIndexOf(iName);
    if (position < 0)
        throw EListError(QStringLiteral("No such item: %1").arg(iName));
    return fEntries[position].Value;
}

// A new array around the object's own nodes: changing a node shows in the object, adding or
// deleting items does not. The order is that of GetNames, on which Assign and Merge depend.
TRef<IPersistentArray> TPersistentObject::GetValues() const
{
    TPersistentItems values;
    values.reserve(fEntries.size());
    for (const TPersistentObjectEntry& entry : fEntries)
        values.push_back(entry.Value);
    return MakeRef<TPersistentArray>(std::move(values));
}

bool TPersistentObject::TryGetValue(const QString& iName, TRef<IPersistentStorage>& oValue) const
{
    const int position = EntryIndexOf(iName);
    if (position < 0) {
        // Cleared so that a caller reusing its variable does not see the value of an earlier
        // lookup.
        oValue.Reset();
        return false;
    }
    oValue = fEntries[position].Value;
    return true;
}

bool TPersistentObject::HasName(const QString& iName) const
{
    return EntryIndexOf(iName) >= 0;
}

TRef<IPersistentStorage> TPersistentObject::FindValue(const QString& iName) const
{
    const int position = EntryIndexOf(iName);
    return position < 0 ? TRef<IPersistentStorage>() : fEntries[position].Value;
}

// A missing name and a value of another type both give the default; the text "5" is not converted.
double TPersistentObject::FindNumber(const QString& iName, double iDefault) const
{
    const TRef<IPersistentStorage> value = FindValue(iName);
    return value && value->GetType() == ptNumber ? value->AsNumber()->GetValue() : iDefault;
}

// The default covers a missing or non-numeric value only. 2.5 gives 2, and a number outside 64
// bits raises EConvertError.
qint64 TPersistentObject::FindInteger(const QString& iName, qint64 iDefault) const
{
    const TRef<IPersistentStorage> value = FindValue(iName);
    return value && value->GetType() == ptNumber ? value->AsNumber()->GetIntValue() : iDefault;
}

// Also accepts a number, as text with the locale's decimal point. Null, booleans, arrays and
// objects give the default.
QString TPersistentObject::FindString(const QString& iName, const QString& iDefault) const
{
    const TRef<IPersistentStorage> value = FindValue(iName);
    if (!value)
        return iDefault;
    if (value->GetType() == ptString)
        return value->AsString()->GetValue();
    if (value->GetType() == ptNumber)
        return LocaleNumberText(value->AsNumber()->GetValue());
    return iDefault;
}

bool TPersistentObject::FindBoolean(const QString& iName, bool iDefault) const
{
    const TRef<IPersistentStorage> value = FindValue(iName);
    return value && value->GetType() == ptBoolean ? value->AsBoolean()->GetValue() : iDefault;
}

bool TPersistentObject::FindArray(const QString& iName, TRef<IPersistentArray>& oResult) const
{
    const TRef<IPersistentStorage> value = FindValue(iName);
    // oResult is written in either case, so after false it holds an empty reference.
    oResult = value && value->GetType() == ptArray ? value->AsArray() : TRef<IPersistentArray>();
    return static_cast<bool>(oResult);
}

bool TPersistentObject::FindObject(const QString& iName, TRef<IPersistentObject>& oResult) const
{
    const TRef<IPersistentStorage> value = FindValue(iName);
    oResult = value && value->GetType() == ptObject ? value->AsObject() : TRef<IPersistentObject>();
    return static_cast<bool>(oResult);
}

// An existing name has its value replaced and not doubled, which is why SetValue can simply
// forward here.
TRef<IPersistentObject> TPersistentObject::Add(const QString& iName, TRef<IPersistentStorage> iItem)
{
    StoreEntry(iName, std::move(iItem));
    return Self();
}

TRef<IPersistentObject> TPersistentObject::SetValue(const QString& iName, TRef<IPersistentStorage> iItem)
{
    return Add(iName, std::move(iItem));
}

// An empty item changes nothing: a value already stored under the name stays.
TRef<IPersistentObject> TPersistentObject::AddIfNotEmpty(const QString& iName, TRef<IPersistentStorage> iItem)
{
    CheckItem(iItem);
    if (!iItem->IsEmpty())
        StoreEntry(iName, std::move(iItem));
    return Self();
}

TRef<IPersistentObject> TPersistentObject::SetNull(const QString& iName)
{
    return Add(iName, MakeRef<TPersistentNull>());
}

TRef<IPersistentObject> TPersistentObject::SetNumber(const QString& iName, double iValue)
{
    return Add(iName, MakeRef<TPersistentNumber>(iValue));
}

// Writes nothing at the default, which FindNumber with the same default then supplies. A value
// already stored under the name is not removed.
TRef<IPersistentObject> TPersistentObject::SetNumberDef(const QString& iName, double iValue, double iDefault)
{
    return iValue != iDefault ? SetNumber(iName, iValue) : Self();
}

TRef<IPersistentObject> TPersistentObject::SetString(const QString& iName, const QString& iValue)
{
    return Add(iName, MakeRef<TPersistentString>(iValue));
}

TRef<IPersistentObject> TPersistentObject::SetStringDef(const QString& iName, const QString& iValue,
                                                        const QString& iDefault)
{
    return iValue != iDefault ? SetString(iName, iValue) : Self();
}

TRef<IPersistentObject> TPersistentObject::SetBoolean(const QString& iName, bool iValue)
{
    return Add(iName, MakeRef<TPersistentBoolean>(iValue));
}

TRef<IPersistentObject> TPersistentObject::SetBooleanDef(const QString& iName, bool iValue, bool iDefault)
{
    return iValue != iDefault ? SetBoolean(iName, iValue) : Self();
}

TRef<IPersistentObject> TPersistentObject::SetArray(const QString& iName, TRef<IPersistentArray> iValue)
{
    return Add(iName, std::move(iValue));
}

TRef<IPersistentObject> TPersistentObject::SetObject(const QString& iName, TRef<IPersistentObject> iValue)
{
    return Add(iName, std::move(iValue));
}

// Replaces what the name held before; whoever still has a reference to the old node keeps it,
// detached from this object.
TRef<IPersistentArray> TPersistentObject::CreateArray(const QString& iName)
{
    TRef<IPersistentArray> array = MakeRef<TPersistentArray>();
    StoreEntry(iName, array);
    return array;
}

TRef<IPersistentObject> TPersistentObject::CreateObject(const QString& iName)
{
    TRef<IPersistentObject> object = MakeRef<TPersistentObject>();
    StoreEntry(iName, object);
    return object;
}

// A value of another type counts as not found, so it is replaced by the new empty object.
TRef<IPersistentObject> TPersistentObject::FindOrCreateObject(const QString& iName)
{
    TRef<IPersistentObject> object;
    return FindObject(iName, object) ? object : CreateObject(iName);
}

TRef<IPersistentArray> TPersistentObject::FindOrCreateArray(const QString& iName)
{
    TRef<IPersistentArray> array;
    return FindArray(iName, array) ? array : CreateArray(iName);
}

// The substitute is not stored, so this suits reading; what is written into it never reaches this
// object.
TRef<IPersistentObject> TPersistentObject::FindObjectOrEmpty(const QString& iName) const
{
    TRef<IPersistentObject> object;
    return FindObject(iName, object) ? object : MakeRef<TPersistentObject>();
}

TRef<IPersistentArray> TPersistentObject::FindArrayOrEmpty(const QString& iName) const
{
    TRef<IPersistentArray> array;
    return FindArray(iName, array) ? array : MakeRef<TPersistentArray>();
}

void TPersistentObject::DeleteValue(const QString& iName)
{
    const int position = EntryIndexOf(iName);
    if (position >= 0)
        DeleteEntry(position);
}

void TPersistentObject::TruncateValue(const QString& iName)
{
    const int position = EntryIndexOf(iName);
    if (position >= 0 && fEntries[position].Value->IsEmpty())
        DeleteEntry(position);
}

// Looks at one level only: {"a":{"b":{}}} stays whole, because "a" holds an entry. The remaining
// entries keep their order, and the index is dropped only if some entry went.
TRef<IPersistentObject> TPersistentObject::Truncate()
{
    const auto kept = std::remove_if(fEntries.begin(), fEntries.end(),
                                     [](const TPersistentObjectEntry& iEntry) { return iEntry.Value->IsEmpty(); });
    if (kept != fEntries.end()) {
        fEntries.erase(kept, fEntries.end());
        DropIndex();
    }
    return Self();
}

// Names already present take the source's value, without merging nested objects. The nodes are
// shared with the source and not cloned.
TRef<IPersistentObject> TPersistentObject::Merge(const IPersistentObject& iValue)
{
    // Another object of this kind is read in place (a list's save merges its
    // metadata into every item's object): no list of names or values first.
    if (const auto* source = dynamic_cast<const TPersistentObject*>(&iValue); source && source != this) {
        // Room for the case that no name occurs in both objects.
        fEntries.reserve(fEntries.size() + source->fEntries.size());
        for (const TPersistentObjectEntry& entry : source->fEntries)
            StoreEntry(entry.Name, entry.Value);
        return Self();
    }
    // Other implementations, and an object merged with itself, are read through lists taken
    // beforehand.
    const QStringList names = iValue.GetNamesArray();
    const TRef<IPersistentArray> values = iValue.GetValues();
    for (qsizetype i = 0; i < names.size(); ++i)
        StoreEntry(names[i], values->GetItem(static_cast<int>(i)));
    return Self();
}

// ---- TPersistentArrayEnumerator ----------------------------------------------

TRef<IPersistentStorage> TPersistentArrayEnumerator::GetCurrent() const
{
    return fList->GetItem(fIndex);
}

// Steps first and then tests against the current count, so items appended during the walk are
// still reached. Once it has run off the end, GetCurrent raises through the array's index check.
bool TPersistentArrayEnumerator::MoveNext()
{
    ++fIndex;
    return fIndex < fList->GetCount();
}

// ---- Free routines -----------------------------------------------------------

TRef<IPersistentNull> CreatePersistentNull()
{
    return MakeRef<TPersistentNull>();
}

TRef<IPersistentNumber> CreatePersistentNumber(double iValue)
{
    return MakeRef<TPersistentNumber>(iValue);
}

TRef<IPersistentString> CreatePersistentString(const QString& iValue)
{
    return MakeRef<TPersistentString>(iValue);
}

TRef<IPersistentBoolean> CreatePersistentBoolean(bool iValue)
{
    return MakeRef<TPersistentBoolean>(iValue);
}

TRef<IPersistentArray> CreatePersistentArray()
{
    return MakeRef<TPersistentArray>();
}

TRef<IPersistentObject> CreatePersistentObject()
{
    return MakeRef<TPersistentObject>();
}

TRef<IPersistentStorage> JSONToPersistentStorage(const QString& iJSON)
{
    return ParseJSONText(iJSON);
}

TRef<IPersistentStorage> LoadPersistentStorageFromStream(QIODevice& iStream)
{
    // readAll() would merely give no bytes here, and the cause would be lost behind a parse error.
    if (!iStream.isReadable())
        throw EInOutError(QStringLiteral("The stream to read the value tree from is not open for reading"));
    // Everything from the current position to the end goes to the parser, and the stream is used
    // up.
    return ParseUtf8(iStream.readAll());
}

TRef<IPersistentStorage> LoadPersistentStorageFromFile(const QString& iFilename)
{
    return ParseUtf8(ReadFileBytes(iFilename));
}

void SavePersistentStorageToStream(const IPersistentStorage& iStorage, QIODevice& oStream)
{
    const QByteArray bytes = iStorage.AsJSon(true, true).toUtf8();
    // Catches both a short write and the -1 of a failed one. Bytes the stream has already taken
    // are not withdrawn.
    if (oStream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write the value tree to the stream. %1").arg(oStream.errorString()));
}
