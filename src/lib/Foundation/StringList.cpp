/*
 * Lines and their data values sit in one vector, and single-line edits run their checks first,
 * then Changing, the edit and Changed, so a refused call notifies nobody. An update counter
 * silences those two hooks inside a bracket; SetText and SetCommaText rely on that to report a
 * whole reload as one change. In sorted mode positions come from a binary search, which holds only
 * while the vector is ordered by CompareStrings, so calls that put a text at a given position are
 * refused there. Loading a file goes through SetText and saving through GetText, with the encoding
 * remembered in between.
 */
#include "Foundation/StringList.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/TextTools.h"

#include <QCollator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <numeric>

namespace {

// LoadFromFile matches these marks against the start of the file and cuts them off; SaveToFile
// puts the same one back.
const QByteArray cUTF8Bom("\xEF\xBB\xBF");
const QByteArray cUTF16LEBom("\xFF\xFE");
const QByteArray cUTF16BEBom("\xFE\xFF");
const QString cLineBreak = QStringLiteral("\r\n");

// Our own per thread: a QCollator may not be shared between threads, and
// this one is freed when its thread ends.
const QCollator& UserCollator()
{
    // Built at a thread's first comparison and kept, so a default locale set after that does not
    // reach this thread's collator.
    thread_local const QCollator collator;
    return collator;
}

// Blanks and control characters end an unquoted comma-text item.
bool IsCommaBlank(QChar iChar)
{
    // Takes in U+0000 to U+0020 and nothing above: a no-break space (U+00A0) stays part of an
    // item.
    return iChar.unicode() <= u' ';
}

// An empty line needs no quotes by this test; GetCommaText handles the one case where that would
// be ambiguous.
bool NeedsCommaQuotes(const QString& iLine)
{
    return std::any_of(iLine.begin(), iLine.end(),
                       [](QChar c) { return IsCommaBlank(c) || c == u'"' || c == u','; });
}

// Reads a quoted item starting at the quote at ioPos and leaves ioPos after
// its closing quote; doubled quotes stand for one. Without a closing quote
// the item runs to the end of the text.
QString ExtractQuoted(const QString& iText, qsizetype& ioPos)
{
    // From position 0 in "a""b",c the result is a"b and ioPos ends at 6, on the comma, where
    // SetCommaText goes on.
    QString result;
    ++ioPos;
    while (ioPos < iText.size()) {
        const QChar c = iText[ioPos++];
        if (c != u'"') {
            result.append(c);
            continue;
        }
        if (ioPos < iText.size() && iText[ioPos] == u'"') {
            result.append(c);
            ++ioPos;
            continue;
        }
        break;
    }
    return result;
}

// The byte-order mark is already cut off: a further U+FEFF is content.
QString Decode(QStringConverter::Encoding iEncoding, QByteArrayView iBytes)
{
    QStringDecoder decoder(iEncoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(iBytes);
}

// The encoder writes no byte-order mark by default, so SaveToFile puts it in front.
QByteArray Encode(QStringConverter::Encoding iEncoding, const QString& iText)
{
    QStringEncoder encoder(iEncoding);
    return encoder.encode(iText);
}

[[noreturn]] void RaiseIndexError(int iIndex)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
}

} // namespace

QString TStringList::Get(int iIndex) const
{
    CheckIndex(iIndex);
    return fItems[iIndex].Text;
}

qint32 TStringList::GetData(int iIndex) const
{
    CheckIndex(iIndex);
    return fItems[iIndex].Data;
}

// Only the text is replaced; the line keeps its data value.
void TStringList::Put(int iIndex, const QString& iValue)
{
    CheckNotSorted();
    CheckIndex(iIndex);
    Changing();
    fItems[iIndex].Text = iValue;
    Changed();
}

int TStringList::Add(const QString& iValue)
{
    return AddObject(iValue, 0);
}

int TStringList::AddObject(const QString& iValue, qint32 iData)
{
    // The count is the append position of an unsorted list; in sorted mode Find overwrites it.
    // With "a" and "c" present, "b" gives 1 and is inserted there, while "c" returns 1 at once:
    // nothing is notified and iData is dropped.
    int index = GetCount();
    if (fSorted && Find(iValue, index))
        return index;
    Changing();
    fItems.insert(fItems.begin() + index, TItem{iValue, iData});
    Changed();
    return index;
}

void TStringList::Insert(int iIndex, const QString& iValue)
{
    CheckNotSorted();
    if (iIndex < 0 || iIndex > GetCount())
        RaiseIndexError(iIndex);
    Changing();
    fItems.insert(fItems.begin() + iIndex, TItem{iValue, 0});
    Changed();
}

// Allowed in sorted mode, since taking a line out cannot disturb the order of the rest.
void TStringList::Delete(int iIndex)
{
    CheckIndex(iIndex);
    Changing();
    fItems.erase(fItems.begin() + iIndex);
    Changed();
}

void TStringList::Clear()
{
    // Nothing changes in an empty list, so no notification is sent.
    if (fItems.empty())
        return;
    Changing();
    fItems.clear();
    Changed();
}

void TStringList::Exchange(int iIndex1, int iIndex2)
{
    CheckNotSorted();
    CheckIndex(iIndex1);
    CheckIndex(iIndex2);
    Changing();
    std::swap(fItems[iIndex1], fItems[iIndex2]);
    Changed();
}

int TStringList::IndexOf(const QString& iValue) const
{
    // Find stops at the first of several equal lines, so both branches answer with the first
    // match.
    if (fSorted) {
        int index = 0;
        return Find(iValue, index) ? index : -1;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (SameStrings(fItems[i].Text, iValue))
            return i;
    return -1;
}

// Scans in sorted mode too, since the order is by whole lines and not by names. A line such as
// "=x" has an empty name and matches an empty iName; a line without "=" matches nothing.
int TStringList::IndexOfName(const QString& iName) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const QString& text = fItems[i].Text;
        const qsizetype separator = text.indexOf(u'=');
        if (separator >= 0 && SameStrings(QStringView(text).left(separator), iName))
            return i;
    }
    return -1;
}

QString TStringList::GetName(int iIndex) const
{
    const QString text = Get(iIndex);
    const qsizetype separator = text.indexOf(u'=');
    return separator < 0 ? QString() : text.left(separator);
}

// Only the first "=" splits: "a=b=c" has the name "a" and the value "b=c".
QString TStringList::GetValueFromIndex(int iIndex) const
{
    const QString text = Get(iIndex);
    const qsizetype separator = text.indexOf(u'=');
    return separator < 0 ? QString() : text.mid(separator + 1);
}

QString TStringList::GetValue(const QString& iName) const
{
    const int index = IndexOfName(iName);
    return index < 0 ? QString() : GetValueFromIndex(index);
}

void TStringList::SetValue(const QString& iName, const QString& iValue)
{
    const int index = IndexOfName(iName);
    // Removing a line is possible in sorted mode too, so this branch comes before the mode check.
    if (iValue.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // Checked first: appending and then failing to replace would leave a stray line.
    CheckNotSorted();
    const QString line = iName + u'=' + iValue;
    if (index < 0)
        Add(line);
    else
        Put(index, line);
}

// The last line gets a break too, which SetText does not read as a further line: "a" and "b" come
// back as two lines. A line with a break inside comes back split.
QString TStringList::GetText() const
{
    QString result;
    for (const TItem& item : fItems) {
        result.append(item.Text);
        result.append(cLineBreak);
    }
    return result;
}

void TStringList::SetText(const QString& iValue)
{
    // Opened outside the try: if a handler throws here, the counter was not yet raised and must
    // not be lowered.
    BeginUpdate();
    try {
        Clear();
        const qsizetype size = iValue.size();
        qsizetype pos = 0;
        while (pos < size) {
            const qsizetype start = pos;
            while (pos < size && iValue[pos] != u'\r' && iValue[pos] != u'\n')
                ++pos;
            // Runs for an empty stretch as well, so "a\n\nb" gives "a", "" and "b". In sorted mode
            // Add puts each line in its place and drops repeats.
            Add(iValue.mid(start, pos - start));
            // CR and then LF are each taken if present, which makes CR LF one break; LF CR counts
            // as two.
            if (pos < size && iValue[pos] == u'\r')
                ++pos;
            if (pos < size && iValue[pos] == u'\n')
                ++pos;
        }
    } catch (...) {
        // Without this the counter would stay raised and the list would stay silent from then on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TStringList::GetCommaText() const
{
    // A single empty line would otherwise give the same empty string as a list without lines. Two
    // empty lines need no such care: they give "," which SetCommaText reads as two.
    if (fItems.size() == 1 && fItems.front().Text.isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (std::size_t i = 0; i < fItems.size(); ++i) {
        if (i > 0)
            result.append(u',');
        const QString& text = fItems[i].Text;
        if (!NeedsCommaQuotes(text)) {
            result.append(text);
            continue;
        }
        result.append(u'"');
        result.append(QString(text).replace(u'"', QStringLiteral("\"\"")));
        result.append(u'"');
    }
    return result;
}

// Blanks separate items as commas do: a b,"c d",,e gives "a", "b", "c d", an empty line and "e".
void TStringList::SetCommaText(const QString& iValue)
{
    const qsizetype size = iValue.size();
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < size && IsCommaBlank(iValue[pos]))
            ++pos;
    };
    BeginUpdate();
    try {
        Clear();
        skipBlanks();
        while (pos < size) {
            if (iValue[pos] == u'"') {
                Add(ExtractQuoted(iValue, pos));
            } else {
                const qsizetype start = pos;
                while (pos < size && !IsCommaBlank(iValue[pos]) && iValue[pos] != u',')
                    ++pos;
                Add(iValue.mid(start, pos - start));
            }
            skipBlanks();
            if (pos < size && iValue[pos] == u',') {
                // A comma at the very end still ends an (empty) item.
                if (pos + 1 == size)
                    Add(QString());
                ++pos;
                skipBlanks();
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStringList::SetSorted(bool iValue)
{
    if (fSorted == iValue)
        return;
    if (iValue)
        Sort();
    // Set after sorting: if Sort throws, the list does not claim an order it lacks and on which
    // Find depends. Switching the mode off leaves the lines where they are.
    fSorted = iValue;
}

void TStringList::SetCaseSensitive(bool iValue)
{
    if (fCaseSensitive == iValue)
        return;
    // Set before sorting, because CompareStrings reads it. Lines that become equal, such as "A"
    // and "a", both stay.
    fCaseSensitive = iValue;
    if (fSorted)
        Sort();
}

void TStringList::CustomSort(const TStringListSortCompare& iCompare)
{
    if (fSorted || fItems.size() < 2)
        return;
    // The comparison sees the list unchanged, so the order is worked out on positions first.
    std::vector<int> order(fItems.size());
    // For the lines "c", "a", "b" and an alphabetical iCompare the positions become 1, 2, 0; the
    // lines are then gathered in that sequence, each with its data.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int iLeft, int iRight) { return iCompare(*this, iLeft, iRight) < 0; });
    std::vector<TItem> sorted;
    sorted.reserve(fItems.size());
    for (const int index : order)
        sorted.push_back(std::move(fItems[index]));
    Changing();
    fItems.swap(sorted);
    Changed();
}

void TStringList::LoadFromFile(const QString& iFilename)
{
    // Read and decoded before SetText clears the list, so an exception up to there leaves the old
    // lines in place.
    const QByteArray bytes = ReadFileBytes(iFilename);

    TFileEncoding encoding = feAnsi;
    QString text;
    if (bytes.startsWith(cUTF8Bom)) {
        encoding = feUTF8;
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(cUTF8Bom.size()));
    } else if (bytes.startsWith(cUTF16LEBom)) {
        encoding = feUTF16LE;
        text = Decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(cUTF16LEBom.size()));
    } else if (bytes.startsWith(cUTF16BEBom)) {
        encoding = feUTF16BE;
        text = Decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(cUTF16BEBom.size()));
    } else {
        text = AnsiBytesToString(bytes);
    }
    SetText(text);
    // Kept last, so a failed load leaves the encoding for SaveToFile as it was.
    fEncoding = encoding;
}

void TStringList::SaveToFile(const QString& iFilename) const
{
    // Breaks are written as CR LF, so a file loaded with bare LF is saved with CR LF.
    const QString text = GetText();
    QByteArray bytes;
    switch (fEncoding) {
    case feAnsi:
        bytes = StringToAnsiBytes(text);
        break;
    case feUTF8:
        bytes = cUTF8Bom + text.toUtf8();
        break;
    case feUTF16LE:
        bytes = cUTF16LEBom + Encode(QStringConverter::Utf16LE, text);
        break;
    case feUTF16BE:
        bytes = cUTF16BEBom + Encode(QStringConverter::Utf16BE, text);
        break;
    }
    WriteFileBytes(iFilename, bytes);
}

void TStringList::BeginUpdate()
{
    // Before the counter goes up, as Changing is silent once it is above zero.
    if (fUpdateCount == 0)
        SetUpdateState(true);
    ++fUpdateCount;
}

void TStringList::EndUpdate()
{
    // In a build without assertions an unmatched call is ignored, so the counter does not go below
    // zero.
    Q_ASSERT(fUpdateCount > 0);
    if (fUpdateCount <= 0)
        return;
    // Lowered first, for otherwise Changed would still be silent.
    if (--fUpdateCount == 0)
        SetUpdateState(false);
}

void TStringList::SetUpdateState(bool iUpdating)
{
    if (iUpdating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const QString& iA, const QString& iB) const
{
    // Decided first, so that a pair IndexOf treats as the same gives 0 here whatever the collator
    // says.
    if (SameStrings(iA, iB))
        return 0;
    if (fCaseSensitive) {
        const int result = UserCollator().compare(iA, iB);
        return result != 0 ? result : QString::compare(iA, iB);
    }
    const QString foldedA = iA.toCaseFolded();
    const QString foldedB = iB.toCaseFolded();
    const int result = UserCollator().compare(foldedA, foldedB);
    if (result != 0)
        return result;
    // Unequal texts never compare as 0, so sorted mode and IndexOf agree.
    const int folded = QString::compare(foldedA, foldedB);
    return folded != 0 ? folded : QString::compare(iA, iB);
}

bool TStringList::SameStrings(QStringView iA, QStringView iB) const
{
    return iA.compare(iB, fCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool TStringList::Find(const QString& iValue, int& oIndex) const
{
    // Needs fItems ordered by CompareStrings under the present case mode, or the search goes
    // astray. When all lines come before iValue, oIndex is the count and AddObject appends.
    const auto found = std::lower_bound(fItems.begin(), fItems.end(), iValue, [this](const TItem& iItem, const QString& iText) {
        return CompareStrings(iItem.Text, iText) < 0;
    });
    oIndex = static_cast<int>(found - fItems.begin());
    // The line found may merely come after iValue, hence the test for equality.
    return found != fItems.end() && SameStrings(found->Text, iValue);
}

void TStringList::Sort()
{
    // There is nothing to order, and so no notification.
    if (fItems.size() < 2)
        return;
    Changing();
    std::stable_sort(fItems.begin(), fItems.end(), [this](const TItem& iLeft, const TItem& iRight) {
        return CompareStrings(iLeft.Text, iRight.Text) < 0;
    });
    Changed();
}

void TStringList::CheckIndex(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        RaiseIndexError(iIndex);
}

void TStringList::CheckNotSorted() const
{
    if (fSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

void TStringList::Changing()
{
    if (fUpdateCount == 0 && fOnChanging)
        fOnChanging(*this);
}

void TStringList::Changed()
{
    if (fUpdateCount == 0 && fOnChange)
        fOnChange(*this);
}
