#pragma once

// The plain list of text lines that IStrings and the list classes build on:
// lines with a 32-bit data value each, a name=value view, an optional sorted
// mode, text and comma forms, files, and nestable update brackets with
// change notifications. It has no lock: whoever shares it guards it.
//
// Comparison follows the user's locale (a QCollator of QLocale()); a
// case-insensitive list collates the case-folded texts. Texts that the
// collation finds equal are ordered by their code units, so only identical
// texts, or for a case-insensitive list texts that differ only in letter
// case, compare equal. Sorted mode, IndexOf and IndexOfName use this one
// comparison.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

class TStringList;

using TNotifyEvent = std::function<void(TStringList& iSender)>;
// Negative, zero or positive as the line at iIndex1 sorts before, with or after the one at iIndex2.
using TStringListSortCompare = std::function<int(const TStringList& iList, int iIndex1, int iIndex2)>;

class TStringList
{
public:
    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    virtual ~TStringList() = default;

    int GetCount() const { return static_cast<int>(fItems.size()); }
    // Raise EStringListError "List index out of bounds (%d)" outside the list.
    QString Get(int iIndex) const;
    qint32 GetData(int iIndex) const;
    // Raises "Operation not allowed on sorted list" in sorted mode.
    void Put(int iIndex, const QString& iValue);

    // The position of the new line. In sorted mode the line goes to its
    // place, and a line equal to one present is not added (the present
    // one's position is returned).
    int Add(const QString& iValue);
    int AddObject(const QString& iValue, qint32 iData);
    // Raises "Operation not allowed on sorted list" in sorted mode; iIndex may be the count.
    void Insert(int iIndex, const QString& iValue);
    void Delete(int iIndex);
    void Clear();
    // Raises "Operation not allowed on sorted list" in sorted mode.
    void Exchange(int iIndex1, int iIndex2);

    // The first equal line, or -1.
    int IndexOf(const QString& iValue) const;
    // The first line holding "=" whose text before it equals iName, or -1.
    int IndexOfName(const QString& iName) const;

    // The text before the first "=", empty for a line without one.
    QString GetName(int iIndex) const;
    // The text after the first "=", empty for a line without one.
    QString GetValueFromIndex(int iIndex) const;
    // The value of the first line named iName, or the empty string.
    QString GetValue(const QString& iName) const;
    // A non-empty value replaces the value of the first line named iName or
    // appends "iName=iValue"; an empty value deletes that line. In sorted
    // mode a non-empty value raises "Operation not allowed on sorted list".
    void SetValue(const QString& iName, const QString& iValue);

    // Every line followed by CR LF.
    QString GetText() const;
    // Replaces the lines by the text split at CR LF, CR or LF.
    void SetText(const QString& iValue);
    // Lines separated by ","; a line holding a blank, a comma, a quotation
    // mark or a control character is quoted with inner quotes doubled, and
    // a list of one empty line is written as "".
    QString GetCommaText() const;
    // Replaces the lines by the text split at commas and at blanks outside quotes.
    void SetCommaText(const QString& iValue);

    bool GetSorted() const { return fSorted; }
    // Switching sorted mode on sorts the lines; lines already equal stay.
    void SetSorted(bool iValue);
    bool GetCaseSensitive() const { return fCaseSensitive; }
    // Re-sorts a sorted list under the new comparison.
    void SetCaseSensitive(bool iValue);
    // Orders the lines by iCompare (stable); a sorted list keeps its order.
    void CustomSort(const TStringListSortCompare& iCompare);

    // Reads UTF-8 and UTF-16 files by their byte-order mark, others as
    // Windows-1252, and remembers the encoding for SaveToFile.
    void LoadFromFile(const QString& iFilename);
    // Writes the text in the encoding last loaded (with its byte-order
    // mark), for a list never loaded in Windows-1252; atomically.
    void SaveToFile(const QString& iFilename) const;

    // Nest; the outermost pair sends one OnChanging and one OnChange, the
    // changes inside send none.
    void BeginUpdate();
    void EndUpdate();

    void SetOnChanging(TNotifyEvent iEvent) { fOnChanging = std::move(iEvent); }
    void SetOnChange(TNotifyEvent iEvent) { fOnChange = std::move(iEvent); }

protected:
    // Called when the outermost BeginUpdate starts (true) and the outermost EndUpdate ends (false).
    virtual void SetUpdateState(bool iUpdating);

private:
    struct TItem
    {
        QString Text;
        qint32 Data = 0;
    };
    enum TFileEncoding { feAnsi, feUTF8, feUTF16LE, feUTF16BE };

    int CompareStrings(const QString& iA, const QString& iB) const;
    bool SameStrings(QStringView iA, QStringView iB) const;
    // The position of the first line not before iValue; true when it is equal.
    bool Find(const QString& iValue, int& oIndex) const;
    void Sort();
    void CheckIndex(int iIndex) const;
    void CheckNotSorted() const;
    void Changing();
    void Changed();

    std::vector<TItem> fItems;
    bool fSorted = false;
    bool fCaseSensitive = false;
    TFileEncoding fEncoding = feAnsi;
    int fUpdateCount = 0;
    TNotifyEvent fOnChanging;
    TNotifyEvent fOnChange;
};
