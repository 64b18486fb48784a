#pragma once

// One configuration section in memory: name=value lines with typed reads and
// writes, key-prefix groups and numbered sub-sections, and ordered lists of
// such sections. The values are plain text: the INI file's value encoding is
// undone when a section is read and applied again when it is written.
//
// Names match without regard to case and the first line of a name counts;
// lines without "=" are removed by every change. Every operation takes the
// list's lock; the ones marked "one change" hold it for their whole run, so
// no other thread sees them half done. Returned lists are new and
// independent of this one.

#include "Classes/Config/FontData.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Interface.h"
#include "Foundation/StringsAdapter.h"

#include <QString>
#include <QStringList>

class IConfigValuesList;

class IConfigValues : public virtual IStrings
{
    KV_INTERFACE_ID("{F90EA803-1BF6-4C2A-A88A-79DA6CBFB60C}")
public:
    // The value of the first line named iKey, or iDefault when there is none.
    virtual QString ReadString(const QString& iKey, const QString& iDefault) const = 0;
    // ReadString, then the "base64:" decoding; other text as it stands.
    virtual QString ReadPassword(const QString& iKey, const QString& iDefault) const = 0;
    // iDefault when absent or when the text is not an integer (decimal, or
    // hexadecimal after "$", "x" or "0x").
    virtual int ReadInteger(const QString& iKey, int iDefault) const = 0;
    // Takes "." and ","; iDefault when absent or unparsable.
    virtual double ReadFloat(const QString& iKey, double iDefault) const = 0;
    // True only for "on" and "true", compared with case.
    virtual bool ReadOnOff(const QString& iKey, bool iDefault) const = 0;
    // "#rrggbb", "#rgb", an integer, or a predefined colour key ("LightRed");
    // iDefault for empty or other text.
    virtual TColor ReadColor(const QString& iKey, TColor iDefault) const = 0;
    // Name, size, style and colour from iFontID + "FontName", "FontSize",
    // "FontStyle", "FontColor"; an absent key keeps the font's property.
    virtual void ReadFont(const QString& iFontID, TFontData& ioFont) const = 0;
    // The values of iKey + "0", iKey + "1", ... up to the first absent name.
    virtual TRef<IStrings> ReadList(const QString& iKey) const = 0;
    virtual QStringList ReadStringArray(const QString& iKey) const = 0;
    // For i from 0 until the first empty or absent name: SetValue of the
    // value of iKey1 + i to that of iKey2 + i (so empty values add nothing).
    virtual TRef<IStrings> ReadNameValueList(const QString& iKey1, const QString& iKey2) const = 0;
    // Every line beginning with iPrefix (compared with case), prefix cut off.
    virtual TRef<IConfigValues> ReadValues(const QString& iPrefix) const = 0;
    // Element n holds the keys k of the names iPrefix + n + "_" + k (compared
    // with case); the first n without any key ends the list.
    virtual TRef<IConfigValuesList> ReadSubSection(const QString& iPrefix) const = 0;

    // Replaces the first line's value in place or appends the line; an empty
    // value is kept as "iKey=", moved to the end.
    virtual void WriteString(const QString& iKey, const QString& iValue) = 0;
    virtual void WritePassword(const QString& iKey, const QString& iValue) = 0;
    virtual void WriteInteger(const QString& iKey, int iValue) = 0;
    // The general format with "." as decimal separator.
    virtual void WriteFloat(const QString& iKey, double iValue) = 0;
    virtual void WriteOnOff(const QString& iKey, bool iValue) = 0;
    // "#RRGGBB"; empty for clNone.
    virtual void WriteColor(const QString& iKey, TColor iValue) = 0;
    // One change; the colour only with iIncludeColor.
    virtual void WriteFont(const QString& iFontID, const TFontData& iFont, bool iIncludeColor) = 0;
    // Stores nothing: lists are written with WriteStringArray.
    virtual void WriteList(const QString& iKey, const IStrings* iList) = 0;
    // One change: element i under iKey + i; keys beyond the array stay.
    virtual void WriteStringArray(const QString& iKey, const QStringList& iStrings) = 0;
    // One change: line i's name under iKey1 + i and its value under iKey2 + i.
    virtual void WriteNameValueList(const QString& iKey1, const QString& iKey2, const IStrings* iList) = 0;
    // One change: each line under iPrefix + its name.
    virtual void WriteValues(const QString& iPrefix, const IConfigValues* iValues) = 0;
    // One change: element n's line k=v as SetValue of iPrefix + n + "_" + k
    // (an empty value removes that key).
    virtual void WriteSubSection(const QString& iPrefix, const IConfigValuesList* iValues) = 0;
    // Removes the first line named iKey.
    virtual void DeleteKey(const QString& iKey) = 0;
    // A new list with a copy of all lines.
    virtual TRef<IConfigValues> CloneValues() const = 0;
    // One change: SetValue of each line of iOther, in order (an empty value
    // removes the key).
    virtual void Merge(const IStrings* iOther) = 0;
    // A copy, as CloneValues.
    virtual TRef<IStrings> AsStrings() const = 0;
    virtual TRef<IConfigValues> This() = 0;

protected:
    ~IConfigValues() override = default;
};

// An ordered list of configuration sections. Every operation takes the
// list's lock; Lock/Unlock let a caller make several calls as one step.
// Positions outside the list raise EListError "List index out of bounds (%d)".
class IConfigValuesList : public virtual IInterface
{
    KV_INTERFACE_ID("{98202CE6-0F67-4C80-8E2C-9156ACC57A64}")
public:
    virtual TRef<IConfigValues> Get(int iIndex) const = 0;
    virtual int GetCapacity() const = 0;
    virtual int GetCount() const = 0;
    virtual void Put(int iIndex, TRef<IConfigValues> iItem) = 0;
    virtual void SetCapacity(int iValue) = 0;
    // Growing adds empty references.
    virtual void SetCount(int iValue) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int iIndex) = 0;
    virtual void Exchange(int iIndex1, int iIndex2) = 0;
    virtual TRef<IConfigValues> First() const = 0;
    // The position of the first element that is iItem, or -1.
    virtual int IndexOf(const IConfigValues* iItem) const = 0;
    // The position of the new element.
    virtual int Add(TRef<IConfigValues> iItem) = 0;
    // iIndex may be the count.
    virtual void Insert(int iIndex, TRef<IConfigValues> iItem) = 0;
    virtual TRef<IConfigValues> Last() const = 0;
    // Removes the first element that is iItem; its former position, or -1.
    virtual int Remove(const IConfigValues* iItem) = 0;
    virtual void Lock() const = 0;
    virtual void Unlock() const = 0;
    virtual TRef<IConfigValues> GetItem(int iIndex) const = 0;

protected:
    ~IConfigValuesList() override = default;
};
