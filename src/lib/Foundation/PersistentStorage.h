#pragma once

// The persistent value tree: typed nodes (null, number, string, boolean,
// array, object) shared through counted interfaces, with a JSON text form.
//
// Containers store the references they are given; only Assign and Clone copy,
// and they copy deeply. Nodes have no locks: a finished tree may be read from
// several threads, a tree being changed belongs to one thread at a time.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class QIODevice;
class TDateTime;
class TJsonTextWriter;
class IStrings;

class IPersistentNull;
class IPersistentNumber;
class IPersistentString;
class IPersistentBoolean;
class IPersistentArray;
class IPersistentObject;
class IPersistentArrayEnumerator;

KV_ENUM(TPersistentType, int, ptNull, ptNumber, ptString, ptBoolean, ptDateTime, ptArray, ptObject)

// JSON text that does not parse ("Unexpected JSON value class") or nests too deeply.
KV_DECLARE_EXCEPTION(EJSONError, Exception)

class IPersistentStorage : public virtual IInterface
{
    KV_INTERFACE_ID("{613586EC-E5DD-4625-98EC-984B7EBACF7C}")
public:
    virtual TPersistentType GetType() const = 0;
    // The node under its kind's interface; another kind raises EIntfCastError.
    // References carry no constness, so these hand out the node itself.
    virtual TRef<IPersistentNull> AsNull() const = 0;
    virtual TRef<IPersistentNumber> AsNumber() const = 0;
    virtual TRef<IPersistentString> AsString() const = 0;
    virtual TRef<IPersistentBoolean> AsBoolean() const = 0;
    virtual TRef<IPersistentArray> AsArray() const = 0;
    virtual TRef<IPersistentObject> AsObject() const = 0;
    // Deep copy of iOther into this node; a node of another kind raises EIntfCastError.
    virtual void Assign(const IPersistentStorage& iOther) = 0;
    virtual TRef<IPersistentStorage> Clone() const = 0;
    // True only for an array or object without entries.
    virtual bool IsEmpty() const = 0;
    virtual bool Equals(const IPersistentStorage& iOther) const = 0;
    virtual QString AsJSon(bool iIndent, bool iEscape) const = 0;
    // Writes AsJSon(true, true) as UTF-8 without byte-order mark, atomically.
    virtual void Save(const QString& iFilename) const = 0;
    // New, empty, unattached nodes; this node is not involved.
    virtual TRef<IPersistentArray> CreateArray() const = 0;
    virtual TRef<IPersistentObject> CreateObject() const = 0;
    // Appends the node's JSON text; containers write their items through it.
    virtual void WriteJSON(TJsonTextWriter& ioWriter) const = 0;

protected:
    ~IPersistentStorage() override = default;
};

class IPersistentNull : public virtual IPersistentStorage
{
    KV_INTERFACE_ID("{236C0011-0B38-462F-90B3-766B2E27A958}")
protected:
    ~IPersistentNull() override = default;
};

class IPersistentNumber : public virtual IPersistentStorage
{
    KV_INTERFACE_ID("{06A2780B-F4B8-4A6D-81E7-68E73C333ACB}")
public:
    virtual double GetValue() const = 0;
    virtual void SetValue(double iValue) = 0;
    // Rounded to the nearest integer, halves to even; EConvertError outside the 64-bit range.
    virtual qint64 GetIntValue() const = 0;

protected:
    ~IPersistentNumber() override = default;
};

class IPersistentString : public virtual IPersistentStorage
{
    KV_INTERFACE_ID("{C3857230-A270-43AB-9128-CEAE82B63661}")
public:
    virtual QString GetValue() const = 0;
    virtual void SetValue(const QString& iValue) = 0;

protected:
    ~IPersistentString() override = default;
};

class IPersistentBoolean : public virtual IPersistentStorage
{
    KV_INTERFACE_ID("{7E766424-F567-4CF1-B59E-A6FA5ABFA02C}")
public:
    virtual bool GetValue() const = 0;
    virtual void SetValue(bool iValue) = 0;

protected:
    ~IPersistentBoolean() override = default;
};

// Dates travel as strings or numbers: no node implements this interface.
class IPersistentDateTime : public virtual IPersistentStorage
{
    KV_INTERFACE_ID("{CA98CA21-7F86-4BB6-AF38-ACBCE43FE35C}")
public:
    virtual TDateTime GetValue() const = 0;
    virtual void SetValue(const TDateTime& iValue) = 0;

protected:
    ~IPersistentDateTime() override = default;
};

// Negative, zero or positive as iLeft sorts before, with or after iRight.
using TPersistentComparison = std::function<int(const IPersistentStorage& iLeft, const IPersistentStorage& iRight)>;

class IPersistentArray : public virtual IPersistentStorage
{
    KV_INTERFACE_ID("{976C70C5-C2F8-4F92-8207-E7772A4A54C6}")
public:
    virtual int GetCount() const = 0;
    // EArgumentOutOfRangeException outside 0 to count-1.
    virtual TRef<IPersistentStorage> GetItem(int iIndex) const = 0;
    // Appends the reference itself.
    virtual void Add(TRef<IPersistentStorage> iItem) = 0;
    virtual void AddIfNotEmpty(TRef<IPersistentStorage> iItem) = 0;
    virtual TRef<IPersistentNumber> AddNumber(double iValue) = 0;
    virtual TRef<IPersistentString> AddString(const QString& iValue) = 0;
    virtual TRef<IPersistentBoolean> AddBoolean(bool iValue) = 0;
    virtual TRef<IPersistentObject> AddObject() = 0;
    // EArgumentOutOfRangeException outside 0 to count-1.
    virtual void Delete(int iIndex) = 0;
    virtual void Clear() = 0;
    // Deletes items from the end while the last one is empty.
    virtual TRef<IPersistentArray> Truncate() = 0;
    virtual void Sort(const TPersistentComparison& iComparison) = 0;
    virtual TRef<IPersistentArrayEnumerator> GetEnumerator() const = 0;

protected:
    ~IPersistentArray() override = default;
};

// Forward cursor over an array; starts before the first item.
class IPersistentArrayEnumerator : public virtual IInterface
{
    KV_INTERFACE_ID("{80C32E8F-1211-48FB-B22A-0699C9B782EB}")
public:
    virtual TRef<IPersistentStorage> GetCurrent() const = 0;
    // Advances; true while the cursor is below the array's current count.
    virtual bool MoveNext() = 0;

protected:
    ~IPersistentArrayEnumerator() override = default;
};

// Named values in insertion order; names are unique and compared exactly.
// Every setter returns the object itself, so calls chain.
class IPersistentObject : public virtual IPersistentStorage
{
    KV_INTERFACE_ID("{B969E05F-2929-4520-8D73-C9EC6E7698E4}")
public:
    using IPersistentStorage::CreateArray;
    using IPersistentStorage::CreateObject;

    virtual int GetCount() const = 0;
    // Clears oNames and fills it with the names in entry order.
    virtual void GetNames(QStringList& oNames) const = 0;
    // The same for a shared list, cleared and filled as one change of it.
    virtual void GetNames(IStrings* oNames) const = 0;
    virtual QStringList GetNamesArray() const = 0;
    // EListError "No such item: <name>" when the name is missing.
    virtual TRef<IPersistentStorage> GetValue(const QString& iName) const = 0;
    // A new array sharing the values, in entry order.
    virtual TRef<IPersistentArray> GetValues() const = 0;
    virtual bool TryGetValue(const QString& iName, TRef<IPersistentStorage>& oValue) const = 0;
    virtual bool HasName(const QString& iName) const = 0;
    // The value, or an empty reference.
    virtual TRef<IPersistentStorage> FindValue(const QString& iName) const = 0;
    // Typed reads: the default unless the name holds that kind. No read converts a string.
    virtual double FindNumber(const QString& iName, double iDefault) const = 0;
    virtual qint64 FindInteger(const QString& iName, qint64 iDefault) const = 0;
    // A number is given as text in the user's locale.
    virtual QString FindString(const QString& iName, const QString& iDefault) const = 0;
    virtual bool FindBoolean(const QString& iName, bool iDefault) const = 0;
    virtual bool FindArray(const QString& iName, TRef<IPersistentArray>& oResult) const = 0;
    virtual bool FindObject(const QString& iName, TRef<IPersistentObject>& oResult) const = 0;
    // Stores the reference: an existing name keeps its position, a new one is appended.
    virtual TRef<IPersistentObject> Add(const QString& iName, TRef<IPersistentStorage> iItem) = 0;
    virtual TRef<IPersistentObject> SetValue(const QString& iName, TRef<IPersistentStorage> iItem) = 0;
    virtual TRef<IPersistentObject> AddIfNotEmpty(const QString& iName, TRef<IPersistentStorage> iItem) = 0;
    virtual TRef<IPersistentObject> SetNull(const QString& iName) = 0;
    virtual TRef<IPersistentObject> SetNumber(const QString& iName, double iValue) = 0;
    // The ...Def forms store only a value that differs from the default.
    virtual TRef<IPersistentObject> SetNumberDef(const QString& iName, double iValue, double iDefault) = 0;
    virtual TRef<IPersistentObject> SetString(const QString& iName, const QString& iValue) = 0;
    virtual TRef<IPersistentObject> SetStringDef(const QString& iName, const QString& iValue, const QString& iDefault) = 0;
    virtual TRef<IPersistentObject> SetBoolean(const QString& iName, bool iValue) = 0;
    virtual TRef<IPersistentObject> SetBooleanDef(const QString& iName, bool iValue, bool iDefault) = 0;
    virtual TRef<IPersistentObject> SetArray(const QString& iName, TRef<IPersistentArray> iValue) = 0;
    virtual TRef<IPersistentObject> SetObject(const QString& iName, TRef<IPersistentObject> iValue) = 0;
    // A new empty node stored under the name.
    virtual TRef<IPersistentArray> CreateArray(const QString& iName) = 0;
    virtual TRef<IPersistentObject> CreateObject(const QString& iName) = 0;
    // The node of that kind, else a new empty one stored under the name.
    virtual TRef<IPersistentObject> FindOrCreateObject(const QString& iName) = 0;
    virtual TRef<IPersistentArray> FindOrCreateArray(const QString& iName) = 0;
    // The node of that kind, else a new empty one that is not stored.
    virtual TRef<IPersistentObject> FindObjectOrEmpty(const QString& iName) const = 0;
    virtual TRef<IPersistentArray> FindArrayOrEmpty(const QString& iName) const = 0;
    virtual void DeleteValue(const QString& iName) = 0;
    // Deletes the entry only when its value is empty.
    virtual void TruncateValue(const QString& iName) = 0;
    // Deletes every entry whose value is empty (one level).
    virtual TRef<IPersistentObject> Truncate() = 0;
    // Stores every entry of iValue here, sharing its nodes (one level).
    virtual TRef<IPersistentObject> Merge(const IPersistentObject& iValue) = 0;

protected:
    ~IPersistentObject() override = default;
};

// Storage for the nodes of one parsed text and their containers, handed out
// from large blocks: a tree of a million nodes takes a few thousand
// allocations instead of a million, and as few frees. While an arena lives,
// the nodes made on its thread come from it (the parser makes one around its
// work). A block is freed with the last of its pieces, so a node kept from a
// tree that is otherwise gone keeps its block (120 KB) alive. Pieces may be
// freed on any thread.
class TPersistentNodeArena
{
public:
    TPersistentNodeArena();
    ~TPersistentNodeArena();
    TPersistentNodeArena(const TPersistentNodeArena&) = delete;
    TPersistentNodeArena& operator=(const TPersistentNodeArena&) = delete;

    // From the thread's arena, else from the heap. Each piece has a header
    // in front that names its block (none for the heap).
    static void* Allocate(std::size_t iSize);
    static void Free(void* iPiece, std::size_t iSize) noexcept;

private:
    struct TBlock;
    void* AllocateHere(std::size_t iSize);
    void Retire() noexcept;

    TPersistentNodeArena* fOuter;
    TBlock* fBlock = nullptr;
    char* fNext = nullptr;
    char* fEnd = nullptr;
    qsizetype fHandedOut = 0;
};

// The containers of the nodes allocate the same way.
template <class T>
struct TPersistentAllocator
{
    using value_type = T;

    TPersistentAllocator() noexcept = default;
    template <class U>
    TPersistentAllocator(const TPersistentAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t iCount) { return static_cast<T*>(TPersistentNodeArena::Allocate(iCount * sizeof(T))); }
    void deallocate(T* iPiece, std::size_t iCount) noexcept { TPersistentNodeArena::Free(iPiece, iCount * sizeof(T)); }

    friend bool operator==(const TPersistentAllocator&, const TPersistentAllocator&) noexcept { return true; }
};

using TPersistentItems = std::vector<TRef<IPersistentStorage>, TPersistentAllocator<TRef<IPersistentStorage>>>;

// Base of every node: the forms common to all kinds.
class TPersistentStorage : public TRefCounted, public virtual IPersistentStorage
{
public:
    static void* operator new(std::size_t iSize) { return TPersistentNodeArena::Allocate(iSize); }
    static void operator delete(void* iNode, std::size_t iSize) noexcept { TPersistentNodeArena::Free(iNode, iSize); }

    TRef<IPersistentNull> AsNull() const override;
    TRef<IPersistentNumber> AsNumber() const override;
    TRef<IPersistentString> AsString() const override;
    TRef<IPersistentBoolean> AsBoolean() const override;
    TRef<IPersistentArray> AsArray() const override;
    TRef<IPersistentObject> AsObject() const override;
    bool IsEmpty() const override;
    QString AsJSon(bool iIndent, bool iEscape) const override;
    void Save(const QString& iFilename) const override;
    TRef<IPersistentArray> CreateArray() const override;
    TRef<IPersistentObject> CreateObject() const override;

protected:
    TPersistentStorage() = default;
    ~TPersistentStorage() override = default;
};

class TPersistentNull final : public TPersistentStorage, public IPersistentNull
{
public:
    TPersistentNull() = default;

    TPersistentType GetType() const override;
    TRef<IPersistentNull> AsNull() const override;
    void Assign(const IPersistentStorage& iOther) override;
    TRef<IPersistentStorage> Clone() const override;
    bool Equals(const IPersistentStorage& iOther) const override;
    void WriteJSON(TJsonTextWriter& ioWriter) const override;

protected:
    ~TPersistentNull() override = default;
};

class TPersistentNumber final : public TPersistentStorage, public IPersistentNumber
{
public:
    explicit TPersistentNumber(double iValue = 0) : fValue(iValue) {}

    TPersistentType GetType() const override;
    TRef<IPersistentNumber> AsNumber() const override;
    void Assign(const IPersistentStorage& iOther) override;
    TRef<IPersistentStorage> Clone() const override;
    bool Equals(const IPersistentStorage& iOther) const override;
    void WriteJSON(TJsonTextWriter& ioWriter) const override;

    double GetValue() const override;
    void SetValue(double iValue) override;
    qint64 GetIntValue() const override;

protected:
    ~TPersistentNumber() override = default;

private:
    double fValue;
};

class TPersistentString final : public TPersistentStorage, public IPersistentString
{
public:
    explicit TPersistentString(QString iValue = {}) : fValue(std::move(iValue)) {}

    TPersistentType GetType() const override;
    TRef<IPersistentString> AsString() const override;
    void Assign(const IPersistentStorage& iOther) override;
    TRef<IPersistentStorage> Clone() const override;
    bool Equals(const IPersistentStorage& iOther) const override;
    void WriteJSON(TJsonTextWriter& ioWriter) const override;

    QString GetValue() const override;
    void SetValue(const QString& iValue) override;

protected:
    ~TPersistentString() override = default;

private:
    QString fValue;
};

class TPersistentBoolean final : public TPersistentStorage, public IPersistentBoolean
{
public:
    explicit TPersistentBoolean(bool iValue = false) : fValue(iValue) {}

    TPersistentType GetType() const override;
    TRef<IPersistentBoolean> AsBoolean() const override;
    void Assign(const IPersistentStorage& iOther) override;
    TRef<IPersistentStorage> Clone() const override;
    bool Equals(const IPersistentStorage& iOther) const override;
    void WriteJSON(TJsonTextWriter& ioWriter) const override;

    bool GetValue() const override;
    void SetValue(bool iValue) override;

protected:
    ~TPersistentBoolean() override = default;

private:
    bool fValue;
};

class TPersistentArray final : public TPersistentStorage, public IPersistentArray
{
public:
    TPersistentArray() = default;
    explicit TPersistentArray(TPersistentItems iItems);

    TPersistentType GetType() const override;
    TRef<IPersistentArray> AsArray() const override;
    void Assign(const IPersistentStorage& iOther) override;
    TRef<IPersistentStorage> Clone() const override;
    bool IsEmpty() const override;
    bool Equals(const IPersistentStorage& iOther) const override;
    void WriteJSON(TJsonTextWriter& ioWriter) const override;

    int GetCount() const override;
    TRef<IPersistentStorage> GetItem(int iIndex) const override;
    void Add(TRef<IPersistentStorage> iItem) override;
    void AddIfNotEmpty(TRef<IPersistentStorage> iItem) override;
    TRef<IPersistentNumber> AddNumber(double iValue) override;
    TRef<IPersistentString> AddString(const QString& iValue) override;
    TRef<IPersistentBoolean> AddBoolean(bool iValue) override;
    TRef<IPersistentObject> AddObject() override;
    void Delete(int iIndex) override;
    void Clear() override;
    TRef<IPersistentArray> Truncate() override;
    void Sort(const TPersistentComparison& iComparison) override;
    TRef<IPersistentArrayEnumerator> GetEnumerator() const override;

protected:
    ~TPersistentArray() override = default;

private:
    void CheckIndex(int iIndex) const;

    TPersistentItems fItems;
};

struct TPersistentObjectEntry
{
    QString Name;
    TRef<IPersistentStorage> Value;
};

using TPersistentEntries = std::vector<TPersistentObjectEntry, TPersistentAllocator<TPersistentObjectEntry>>;

class TPersistentObject final : public TPersistentStorage, public IPersistentObject
{
public:
    using IPersistentObject::CreateArray;
    using IPersistentObject::CreateObject;

    TPersistentObject() = default;

    TPersistentType GetType() const override;
    TRef<IPersistentObject> AsObject() const override;
    void Assign(const IPersistentStorage& iOther) override;
    TRef<IPersistentStorage> Clone() const override;
    bool IsEmpty() const override;
    bool Equals(const IPersistentStorage& iOther) const override;
    void WriteJSON(TJsonTextWriter& ioWriter) const override;

    int GetCount() const override;
    void GetNames(QStringList& oNames) const override;
    void GetNames(IStrings* oNames) const override;
    QStringList GetNamesArray() const override;
    TRef<IPersistentStorage> GetValue(const QString& iName) const override;
    TRef<IPersistentArray> GetValues() const override;
    bool TryGetValue(const QString& iName, TRef<IPersistentStorage>& oValue) const override;
    bool HasName(const QString& iName) const override;
    TRef<IPersistentStorage> FindValue(const QString& iName) const override;
    double FindNumber(const QString& iName, double iDefault) const override;
    qint64 FindInteger(const QString& iName, qint64 iDefault) const override;
    QString FindString(const QString& iName, const QString& iDefault) const override;
    bool FindBoolean(const QString& iName, bool iDefault) const override;
    bool FindArray(const QString& iName, TRef<IPersistentArray>& oResult) const override;
    bool FindObject(const QString& iName, TRef<IPersistentObject>& oResult) const override;
    TRef<IPersistentObject> Add(const QString& iName, TRef<IPersistentStorage> iItem) override;
    TRef<IPersistentObject> SetValue(const QString& iName, TRef<IPersistentStorage> iItem) override;
    TRef<IPersistentObject> AddIfNotEmpty(const QString& iName, TRef<IPersistentStorage> iItem) override;
    TRef<IPersistentObject> SetNull(const QString& iName) override;
    TRef<IPersistentObject> SetNumber(const QString& iName, double iValue) override;
    TRef<IPersistentObject> SetNumberDef(const QString& iName, double iValue, double iDefault) override;
    TRef<IPersistentObject> SetString(const QString& iName, const QString& iValue) override;
    TRef<IPersistentObject> SetStringDef(const QString& iName, const QString& iValue, const QString& iDefault) override;
    TRef<IPersistentObject> SetBoolean(const QString& iName, bool iValue) override;
    TRef<IPersistentObject> SetBooleanDef(const QString& iName, bool iValue, bool iDefault) override;
    TRef<IPersistentObject> SetArray(const QString& iName, TRef<IPersistentArray> iValue) override;
    TRef<IPersistentObject> SetObject(const QString& iName, TRef<IPersistentObject> iValue) override;
    TRef<IPersistentArray> CreateArray(const QString& iName) override;
    TRef<IPersistentObject> CreateObject(const QString& iName) override;
    TRef<IPersistentObject> FindOrCreateObject(const QString& iName) override;
    TRef<IPersistentArray> FindOrCreateArray(const QString& iName) override;
    TRef<IPersistentObject> FindObjectOrEmpty(const QString& iName) const override;
    TRef<IPersistentArray> FindArrayOrEmpty(const QString& iName) const override;
    void DeleteValue(const QString& iName) override;
    void TruncateValue(const QString& iName) override;
    TRef<IPersistentObject> Truncate() override;
    TRef<IPersistentObject> Merge(const IPersistentObject& iValue) override;

    // Stores without handing back a reference: the parser's path.
    void StoreEntry(QString iName, TRef<IPersistentStorage> iValue);
    void Reserve(int iCount);

protected:
    ~TPersistentObject() override;

private:
    using TNameIndex = QHash<QString, int>;

    int EntryIndexOf(const QString& iName) const;
    const TNameIndex& NameIndex() const;
    void DropIndex();
    void DeleteEntry(int iPosition);
    TRef<IPersistentObject> Self();

    TPersistentEntries fEntries;
    // Built by the first lookup that needs it. Several readers of a finished
    // tree may race to build it, so it is published atomically.
    mutable std::atomic<TNameIndex*> fIndex{nullptr};
};

class TPersistentArrayEnumerator final : public TRefCounted, public IPersistentArrayEnumerator
{
public:
    explicit TPersistentArrayEnumerator(TRef<IPersistentArray> iList) : fList(std::move(iList)) {}

    TRef<IPersistentStorage> GetCurrent() const override;
    bool MoveNext() override;

protected:
    ~TPersistentArrayEnumerator() override = default;

private:
    TRef<IPersistentArray> fList;
    int fIndex = -1;
};

TRef<IPersistentNull> CreatePersistentNull();
TRef<IPersistentNumber> CreatePersistentNumber(double iValue);
TRef<IPersistentString> CreatePersistentString(const QString& iValue);
TRef<IPersistentBoolean> CreatePersistentBoolean(bool iValue);
TRef<IPersistentArray> CreatePersistentArray();
TRef<IPersistentObject> CreatePersistentObject();

// Any JSON value is accepted at the top. Raises EJSONError.
TRef<IPersistentStorage> JSONToPersistentStorage(const QString& iJSON);
// Reads the stream to its end as UTF-8 (a leading byte-order mark is skipped).
TRef<IPersistentStorage> LoadPersistentStorageFromStream(QIODevice& iStream);
// EFOpenError when the file cannot be opened.
TRef<IPersistentStorage> LoadPersistentStorageFromFile(const QString& iFilename);
// Writes AsJSon(true, true) as UTF-8; EInOutError when the stream refuses it.
void SavePersistentStorageToStream(const IPersistentStorage& iStorage, QIODevice& oStream);
