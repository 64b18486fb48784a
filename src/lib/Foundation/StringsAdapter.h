#pragma once

// IStrings: the shared, lockable list of text lines that passes names, keys,
// file names and name=value settings between objects, threads and scripts.
// TStringsAdapter implements it over a TStringList, adds a re-entrant lock,
// value-tree and XML forms, natural sorting, shuffling and set operations.
//
// Every change runs inside one bracket: the adapter's lock is taken and the
// list's update bracket opened, so the list announces one change per
// operation; reads hold the lock around the access. BeginRead/BeginWrite let
// a caller make several calls as one step. An operation on two lists takes
// this list's lock first and then the other's read lock: two threads must
// not run such operations crosswise on the same pair of lists.

#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Foundation/StringList.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class IPersistentObject;
class IPersistentStorage;
class ISXMLDocument;
class ISXMLNode;
class IStringsEnumerator;

class IStrings : public virtual IInterface
{
    KV_INTERFACE_ID("{F2D5D46C-5771-473D-802C-CA324D92D01F}")
public:
    virtual int GetCount() const = 0;
    // Positions outside the list raise EStringListError "List index out of bounds (%d)".
    virtual QString GetItem(int iIndex) const = 0;
    // Raises "Operation not allowed on sorted list" in sorted mode.
    virtual void SetItem(int iIndex, const QString& iValue) = 0;
    virtual void Delete(int iIndex) = 0;
    virtual void Clear() = 0;
    // Clears, then AddStrings (iValue).
    virtual void Assign(const IStrings* iValue) = 0;
    virtual TRef<IStrings> Add(const QString& iValue) = 0;
    // SetValue, then the list itself.
    virtual TRef<IStrings> AddValue(const QString& iName, const QString& iValue) = 0;
    // SetValue; an empty iValue then appends "iName=" as well.
    virtual TRef<IStrings> AddValueOrEmpty(const QString& iName, const QString& iValue) = 0;
    virtual void AddObject(const QString& iValue, qint32 iData) = 0;
    // Every line of iValues with its data value, under iValues' read lock.
    virtual void AddStrings(const IStrings* iValues) = 0;
    virtual void AddStringArray(const QStringList& iValues) = 0;
    // Raises "Operation not allowed on sorted list" in sorted mode.
    virtual void Insert(int iIndex, const QString& iValue) = 0;
    // The value of the first line named iKey, or the empty string.
    virtual QString GetValue(const QString& iKey) const = 0;
    // A non-empty value replaces the first line named iKey in place or is
    // appended as "iKey=iValue" (in sorted mode it raises "Operation not
    // allowed on sorted list"); an empty one deletes that line.
    virtual void SetValue(const QString& iKey, const QString& iValue) = 0;
    virtual QString GetValueFromIndex(int iIndex) const = 0;
    // Changes nothing when iValue equals the line's value; otherwise the line
    // becomes "name=iValue", or is deleted when iValue is empty.
    virtual void SetValueFromIndex(int iIndex, const QString& iValue) = 0;
    // A new list of every line's value, in order.
    virtual TRef<IStrings> GetAllValues() const = 0;
    virtual QString GetName(int iIndex) const = 0;
    virtual int IndexOf(const QString& iValue) const = 0;
    virtual int IndexOfName(const QString& iValue) const = 0;
    virtual bool Contains(const QString& iValue) const = 0;
    // A wrapped list the adapter does not own answers false and ignores the setter.
    virtual bool GetSorted() const = 0;
    virtual void SetSorted(bool iValue) = 0;
    virtual TRef<IStrings> Clone() const = 0;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& iValue) = 0;
    virtual QString GetCommaText() const = 0;
    virtual void SetCommaText(const QString& iValue) = 0;
    // The lines with iDelimiter between them.
    virtual QString Join(const QString& iDelimiter) const = 0;
    // Per line of iOther: the first line of that name is deleted and
    // "name=value" appended, so merged names move to the end.
    virtual void MergeValues(const IStrings* iOther) = 0;
    virtual qint32 GetData(int iIndex) const = 0;
    virtual void LoadFromFile(const QString& iFilename) = 0;
    virtual void SaveToFile(const QString& iFilename) const = 0;
    // Uniform, data values move with their lines; a sorted list keeps its order.
    virtual void Shuffle() = 0;
    // CompareTextNatural order; a sorted list keeps its order.
    virtual void SortNatural() = 0;
    virtual void CustomSort(const TStringListSortCompare& iCompare) = 0;
    // A new list in this list's sorted order holding its lines and those of
    // iOther not already present; duplicates this list had stay.
    virtual TRef<IStrings> Union(const IStrings* iOther) const = 0;
    // A new list of this list's lines that iOther contains, in order.
    virtual TRef<IStrings> Intersect(const IStrings* iOther) const = 0;
    // A wrapped list the adapter does not own answers false and ignores the setter.
    virtual bool GetCaseSensitive() const = 0;
    virtual void SetCaseSensitive(bool iValue) = 0;
    // Take and release the list's re-entrant lock on the calling thread.
    virtual void BeginRead() const = 0;
    virtual void EndRead() const = 0;
    virtual bool BeginWrite() = 0;
    virtual void EndWrite() = 0;
    // Value-tree form: an array of strings. Load also reads an object's
    // string members as name=value lines; other nodes leave the list empty.
    // A non-string array item raises EIntfCastError, keeping what was read.
    virtual void Load(IPersistentStorage* iSource) = 0;
    virtual TRef<IPersistentStorage> Save() const = 0;
    // Value-tree form of name=value lines: an object of string members.
    // LoadMap raises EIntfCastError for a non-object or a non-string member.
    virtual void LoadMap(IPersistentStorage* iSource) = 0;
    virtual TRef<IPersistentObject> SaveMap() const = 0;
    // Replaces the lines by the texts of iXML's children named iItemTag (every child when empty).
    virtual void LoadFromXML(ISXMLNode* iXML, const QString& iItemTag) = 0;
    // A detached element iElementName with one child iItemTag per line.
    virtual TRef<ISXMLNode> SaveToXML(ISXMLDocument* iDocument, const QString& iElementName,
                                      const QString& iItemTag) const = 0;
    // Replaces the lines by SetValue of each iItemTag child's name and value,
    // taken from the attributes iNameTag and iValueTag or from the last
    // child elements of those names.
    virtual void LoadMapFromXML(ISXMLNode* iXML, const QString& iItemTag, const QString& iNameTag,
                                const QString& iValueTag, bool iUseAttributes) = 0;
    // A detached element iNodeName with one iItemTag child per line that has a name.
    virtual TRef<ISXMLNode> SaveMapAsXML(ISXMLDocument* iDocument, const QString& iNodeName, const QString& iItemTag,
                                         const QString& iNameTag, const QString& iValueTag,
                                         bool iUseAttributes) const = 0;
    virtual QStringList ToStringArray() const = 0;
    // Holds the read lock until it is released, on the thread that made it.
    virtual TRef<IStringsEnumerator> GetEnumerator() = 0;

protected:
    ~IStrings() override = default;
};

class IStringsEnumerator : public virtual IInterface
{
    KV_INTERFACE_ID("{3FB390C1-2E9B-45BE-BBEA-538CD2384E04}")
public:
    virtual QString GetCurrent() const = 0;
    // Advances; true while the position is below the list's current count.
    virtual bool MoveNext() = 0;

protected:
    ~IStringsEnumerator() override = default;
};

// An object that loads from and saves to a value tree.
class IPersistent : public virtual IInterface
{
    KV_INTERFACE_ID("{FE4A67CD-C58D-43E0-B75D-477E36ABFE80}")
public:
    virtual void Load(IPersistentStorage* iSource) = 0;
    virtual TRef<IPersistentStorage> Save() const = 0;

protected:
    ~IPersistent() override = default;
};

// IStrings is a virtual base so that a subclass may implement an interface
// extending IStrings (the configuration value store does) with one IStrings.
class TStringsAdapter : public TRefCounted, public virtual IStrings, public virtual IPersistent
{
public:
    // A new empty list of its own and a new lock.
    TStringsAdapter();
    explicit TStringsAdapter(const QStringList& iStrings);
    // Works on iStrings without owning it (its owner keeps it alive longer
    // than the adapter), guarded by iMutex or, when empty, a new lock.
    TStringsAdapter(TStringList* iStrings, TRef<IMutex> iMutex);

    // A new empty list of its own guarded by iMutex, shared with its other users.
    static TRef<TStringsAdapter> CreateWithMutex(TRef<IMutex> iMutex);
    // A copy of the lines and data values of iSource, with its case
    // sensitivity and sorted mode; a new lock.
    static TRef<TStringsAdapter> CreateCloned(const IStrings* iSource);

    int GetCount() const override;
    QString GetItem(int iIndex) const override;
    void SetItem(int iIndex, const QString& iValue) override;
    void Delete(int iIndex) override;
    void Clear() override;
    void Assign(const IStrings* iValue) override;
    TRef<IStrings> Add(const QString& iValue) override;
    TRef<IStrings> AddValue(const QString& iName, const QString& iValue) override;
    TRef<IStrings> AddValueOrEmpty(const QString& iName, const QString& iValue) override;
    void AddObject(const QString& iValue, qint32 iData) override;
    void AddStrings(const IStrings* iValues) override;
    void AddStringArray(const QStringList& iValues) override;
    void Insert(int iIndex, const QString& iValue) override;
    QString GetValue(const QString& iKey) const override;
    void SetValue(const QString& iKey, const QString& iValue) override;
    QString GetValueFromIndex(int iIndex) const override;
    void SetValueFromIndex(int iIndex, const QString& iValue) override;
    TRef<IStrings> GetAllValues() const override;
    QString GetName(int iIndex) const override;
    int IndexOf(const QString& iValue) const override;
    int IndexOfName(const QString& iValue) const override;
    bool Contains(const QString& iValue) const override;
    bool GetSorted() const override;
    void SetSorted(bool iValue) override;
    TRef<IStrings> Clone() const override;
    QString GetText() const override;
    void SetText(const QString& iValue) override;
    QString GetCommaText() const override;
    void SetCommaText(const QString& iValue) override;
    QString Join(const QString& iDelimiter) const override;
    void MergeValues(const IStrings* iOther) override;
    qint32 GetData(int iIndex) const override;
    void LoadFromFile(const QString& iFilename) override;
    void SaveToFile(const QString& iFilename) const override;
    void Shuffle() override;
    void SortNatural() override;
    void CustomSort(const TStringListSortCompare& iCompare) override;
    TRef<IStrings> Union(const IStrings* iOther) const override;
    TRef<IStrings> Intersect(const IStrings* iOther) const override;
    bool GetCaseSensitive() const override;
    void SetCaseSensitive(bool iValue) override;
    void BeginRead() const override;
    void EndRead() const override;
    bool BeginWrite() override;
    void EndWrite() override;
    void Load(IPersistentStorage* iSource) override;
    TRef<IPersistentStorage> Save() const override;
    void LoadMap(IPersistentStorage* iSource) override;
    TRef<IPersistentObject> SaveMap() const override;
    void LoadFromXML(ISXMLNode* iXML, const QString& iItemTag) override;
    TRef<ISXMLNode> SaveToXML(ISXMLDocument* iDocument, const QString& iElementName,
                              const QString& iItemTag) const override;
    void LoadMapFromXML(ISXMLNode* iXML, const QString& iItemTag, const QString& iNameTag, const QString& iValueTag,
                        bool iUseAttributes) override;
    TRef<ISXMLNode> SaveMapAsXML(ISXMLDocument* iDocument, const QString& iNodeName, const QString& iItemTag,
                                 const QString& iNameTag, const QString& iValueTag,
                                 bool iUseAttributes) const override;
    QStringList ToStringArray() const override;
    TRef<IStringsEnumerator> GetEnumerator() override;

protected:
    // A new empty list of its own guarded by iMutex (a new lock when empty).
    explicit TStringsAdapter(TRef<IMutex> iMutex);
    ~TStringsAdapter() override;

    // A change: takes the lock, then opens the list's update bracket.
    void BeginUpdate();
    // Closes the bracket, then releases the lock. Subclasses override it to
    // see every completed change; it runs also when the change failed.
    virtual void EndUpdate();

    // Copies iSource's lines, data values, case sensitivity and sorted mode
    // into this empty list, under iSource's read lock and outside any bracket.
    void CopyFrom(const IStrings* iSource);
    TStringList& Strings() const { return *fStrings; }

private:
    // Run iAction as one change (EndUpdate also when it fails) or under the read lock.
    template <class TAction>
    decltype(auto) WithinUpdate(TAction&& iAction);
    template <class TAction>
    decltype(auto) WithinRead(TAction&& iAction) const;
    bool OwnsList() const { return fStringList != nullptr; }
    // Reorders the lines by iCompare on a temporary copy; a sorted list keeps its order.
    void SortByCopy(const TStringListSortCompare& iCompare);

    TRef<IMutex> fMutex;
    std::unique_ptr<TStringList> fStringList;
    TStringList* fStrings;
};

class TStringsEnumerator : public TRefCounted, public IStringsEnumerator
{
public:
    // Takes iList's read lock until the enumerator is released.
    explicit TStringsEnumerator(TRef<IStrings> iList);

    QString GetCurrent() const override;
    bool MoveNext() override;

protected:
    ~TStringsEnumerator() override;

private:
    TRef<IStrings> fList;
    int fIndex = -1;
};
