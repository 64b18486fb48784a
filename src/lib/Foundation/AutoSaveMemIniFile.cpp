/*
 * Loads an INI file into memory, answers reads from there and writes the whole text back on Save,
 * or on destruction while changes are pending. Parsing splits the text into sections of lines;
 * fSections holds them in file order and fSectionOfName finds them by name, ignoring case. The
 * map's values are iterators into fSections, so the two must change together. Editing methods set
 * fChanged, and a completed Save clears it. Blank lines and lines starting with a semicolon are
 * not stored, so a save writes the text without them.
 */
#include "Foundation/AutoSaveMemIniFile.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/TextTools.h"

#include <QByteArrayView>
#include <QDebug>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

namespace {

const QByteArray cUtf8Bom("\xEF\xBB\xBF");
const QByteArray cUtf16LEBom("\xFF\xFE");
const QByteArray cUtf16BEBom("\xFE\xFF");

const QFileDevice::Permissions cOwnerPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Up to this many lines a section is scanned; beyond, its keys are indexed.
constexpr qsizetype cLinearLookupLimit = 16;

// Counts control characters such as tabs as blanks too, but not a no-break space (160).
bool IsBlank(QChar iChar)
{
    return iChar.unicode() <= 32;
}

QStringView TrimBlanks(QStringView iText)
{
    qsizetype begin = 0;
    qsizetype end = iText.size();
    while (begin < end && IsBlank(iText[begin]))
        ++begin;
    while (end > begin && IsBlank(iText[end - 1]))
        --end;
    return iText.sliced(begin, end - begin);
}

QStringView TrimTrailingBlanks(QStringView iText)
{
    qsizetype end = iText.size();
    while (end > 0 && IsBlank(iText[end - 1]))
        --end;
    return iText.first(end);
}

QStringView TrimLeadingBlanks(QStringView iText)
{
    qsizetype begin = 0;
    while (begin < iText.size() && IsBlank(iText[begin]))
        ++begin;
    return iText.sliced(begin);
}

// The byte order mark picks the encoding and is cut off, so it cannot become part of the first
// line. Without a mark the bytes are read as ANSI.
QString DecodeFileText(const QByteArray& iBytes)
{
    if (iBytes.startsWith(cUtf8Bom))
        return QString::fromUtf8(QByteArrayView(iBytes).sliced(cUtf8Bom.size()));
    if (iBytes.startsWith(cUtf16LEBom)) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder(QByteArrayView(iBytes).sliced(cUtf16LEBom.size()));
    }
    if (iBytes.startsWith(cUtf16BEBom)) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        return decoder(QByteArrayView(iBytes).sliced(cUtf16BEBom.size()));
    }
    return AnsiBytesToString(iBytes);
}

// The owner's bits of the file to be replaced (a new file: read and write),
// read from that file: the one being written is always the owner's to write.
QFileDevice::Permissions OwnerOnlyPermissions(const QString& iFilename)
{
    const QFileInfo existing(iFilename);
    if (!existing.exists())
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The mask drops the group and other bits: a file with mode 0644 is replaced by one with 0600.
    return existing.permissions() & cOwnerPermissions;
}

} // namespace

// Must give equal hashes to names that TFoldedEqual calls equal, or lookups would miss them. So
// letters are folded before hashing, and a surrogate pair is joined first because folding works on
// whole code points.
size_t TAutoSaveMemIniFile::TFoldedHash::operator()(const QString& iName) const noexcept
{
    // FNV-1a over the folded code points.
    size_t hash = 14695981039346656037ull;
    const qsizetype size = iName.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = iName[i].unicode();
        if (c < 128) {
            // A shortcut for ASCII that gives the same result as toCaseFolded: 'K' (75) becomes
            // 'k' (107).
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < size && iName[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), iName[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

bool TAutoSaveMemIniFile::TFoldedEqual::operator()(const QString& iA, const QString& iB) const noexcept
{
    return iA.compare(iB, Qt::CaseInsensitive) == 0;
}

// The index stays empty up to 16 lines. The 17th line (index 16) crosses the limit and indexes the
// whole section at once; later lines add just their own key.
void TAutoSaveMemIniFile::TSection::AppendLine(TLine iLine)
{
    Lines.push_back(std::move(iLine));
    const qsizetype index = static_cast<qsizetype>(Lines.size()) - 1;
    if (index == cLinearLookupLimit)
        Reindex();
    else if (IsIndexed() && Lines.back().HasSeparator)
        IndexKey(Lines.back().Key, index);
}

void TAutoSaveMemIniFile::TSection::DeleteLine(qsizetype iIndex)
{
    Lines.erase(Lines.begin() + iIndex);
    // Lines behind the deleted one have moved up, and a later line with the same key may now be
    // the first. Dropping from 17 lines to 16 empties the index, as IndexOfKey then scans again.
    Reindex();
}

// Returns the first line with the key, or -1. Lines without a separator do not count as keys, in
// the scan as in the index.
qsizetype TAutoSaveMemIniFile::TSection::IndexOfKey(const QString& iKey) const
{
    if (IsIndexed()) {
        const auto found = FirstLineOfKey.find(iKey);
        return found == FirstLineOfKey.end() ? -1 : found->second;
    }
    const TFoldedEqual equal;
    for (qsizetype i = 0; i < static_cast<qsizetype>(Lines.size()); ++i) {
        if (Lines[i].HasSeparator && equal(Lines[i].Key, iKey))
            return i;
    }
    return -1;
}

bool TAutoSaveMemIniFile::TSection::IsIndexed() const
{
    return static_cast<qsizetype>(Lines.size()) > cLinearLookupLimit;
}

void TAutoSaveMemIniFile::TSection::IndexKey(const QString& iKey, qsizetype iIndex)
{
    // try_emplace keeps an existing entry, so the first of several equal keys wins, as it does in
    // the linear scan.
    FirstLineOfKey.try_emplace(iKey, iIndex);
}

void TAutoSaveMemIniFile::TSection::Reindex()
{
    FirstLineOfKey.clear();
    if (!IsIndexed())
        return;
    for (qsizetype i = 0; i < static_cast<qsizetype>(Lines.size()); ++i) {
        if (Lines[i].HasSeparator)
            IndexKey(Lines[i].Key, i);
    }
}

TAutoSaveMemIniFile::TAutoSaveMemIniFile(const QString& iFilename, TIniFileAccess iAccess)
    : fFilename(iFilename), fAccess(iAccess)
{
    Load();
}

TAutoSaveMemIniFile::~TAutoSaveMemIniFile()
{
    if (!fChanged)
        return;
    // An exception leaving a destructor would end the program, so a failed save is logged here.
    // Callers that must know about a failure call Save themselves.
    try {
        Save();
    } catch (const Exception& e) {
        qWarning().noquote() << e.Message();
    }
}

bool TAutoSaveMemIniFile::SectionExists(const QString& iSection) const
{
    return FindSection(iSection) != nullptr;
}

bool TAutoSaveMemIniFile::ValueExists(const QString& iSection, const QString& iKey) const
{
    const TSection* section = FindSection(iSection);
    return section && section->IndexOfKey(iKey) >= 0;
}

QString TAutoSaveMemIniFile::ReadString(const QString& iSection, const QString& iKey, const QString& iDefault) const
{
    const TSection* section = FindSection(iSection);
    const qsizetype index = section ? section->IndexOfKey(iKey) : -1;
    // The default stands in for a missing key alone: a line "Key=" yields an empty string.
    return index < 0 ? iDefault : section->Lines[index].Text;
}

// A bare line with the same text is not a match, so the key is then appended as a new line at the
// section's end.
void TAutoSaveMemIniFile::WriteString(const QString& iSection, const QString& iKey, const QString& iText)
{
    TSection& section = SectionForWriting(iSection);
    const qsizetype index = section.IndexOfKey(iKey);
    if (index < 0)
        section.AppendLine({iKey, iText, true});
    else
        section.Lines[index].Text = iText;
    fChanged = true;
}

void TAutoSaveMemIniFile::DeleteKey(const QString& iSection, const QString& iKey)
{
    const auto found = fSectionOfName.find(iSection);
    if (found == fSectionOfName.end())
        return;
    TSection& section = *found->second;
    const qsizetype index = section.IndexOfKey(iKey);
    if (index < 0)
        return;
    section.DeleteLine(index);
    fChanged = true;
}

void TAutoSaveMemIniFile::EraseSection(const QString& iSection)
{
    const auto found = fSectionOfName.find(iSection);
    if (found != fSectionOfName.end()) {
        // The section goes first, while the map entry holding its iterator still exists.
        fSections.erase(found->second);
        fSectionOfName.erase(found);
    }
    fChanged = true;
}

QStringList TAutoSaveMemIniFile::ReadSections() const
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(fSections.size()));
    for (const TSection& section : fSections)
        names.append(section.Name);
    return names;
}

// Keeps file order and includes repeated keys, of which ReadString sees just the first.
QList<std::pair<QString, QString>> TAutoSaveMemIniFile::ReadSectionValues(const QString& iSection) const
{
    QList<std::pair<QString, QString>> values;
    const TSection* section = FindSection(iSection);
    if (!section)
        return values;
    values.reserve(static_cast<qsizetype>(section->Lines.size()));
    for (const TLine& line : section->Lines) {
        if (line.HasSeparator)
            values.append({line.Key, line.Text});
    }
    return values;
}

void TAutoSaveMemIniFile::Save()
{
    std::optional<QFileDevice::Permissions> permissions;
    if (fAccess == ifaOwnerOnly)
        permissions = OwnerOnlyPermissions(fFilename);
    WriteFileBytes(fFilename, ToBytes(), permissions);
    // Reached only when the write did not throw; after a failure the changes stay pending and the
    // destructor tries again.
    fChanged = false;
}

void TAutoSaveMemIniFile::Load()
{
    if (!QFileInfo::exists(fFilename))
        return;
    ParseText(DecodeFileText(ReadFileBytes(fFilename)));
}

// Lines before the first section header are dropped. SectionForWriting and AppendLine leave
// fChanged alone, so loading does not cause a save.
void TAutoSaveMemIniFile::ParseText(const QString& iText)
{
    const QStringView text(iText);
    TSection* openSection = nullptr;
    bool skippingRepeatedSection = false;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype end = position;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = TrimBlanks(text.sliced(position, end - position));
        position = end;
        if (position < text.size()) {
            // CR LF counts as one line end; a lone CR or LF ends a line as well.
            const bool crLf = text[position] == u'\r' && position + 1 < text.size() && text[position + 1] == u'\n';
            position += crLf ? 2 : 1;
        }

        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A line that starts with '[' and ends with ']' has at least two characters, so the
            // length cannot be negative. "[ Main ]" gives "Main", and "[]" an empty name.
            const QString name = TrimBlanks(line.sliced(1, line.size() - 2)).toString();
            // The first section of a name wins: after [Main], the lines below a later [MAIN] are
            // skipped up to the next new header.
            skippingRepeatedSection = fSectionOfName.count(name) != 0;
            if (!skippingRepeatedSection)
                openSection = &SectionForWriting(name);
            continue;
        }
        if (!openSection || skippingRepeatedSection)
            continue;
        // The first '=' separates, so "Path = a=b" gives the key "Path" and the text "a=b". The
        // outer blanks are already gone from the line, leaving those around the separator to trim.
        const qsizetype separator = line.indexOf(u'=');
        if (separator < 0)
            openSection->AppendLine({line.toString(), QString(), false});
        else
            openSection->AppendLine({TrimTrailingBlanks(line.first(separator)).toString(),
                                     TrimLeadingBlanks(line.sliced(separator + 1)).toString(), true});
    }
}

const TAutoSaveMemIniFile::TSection* TAutoSaveMemIniFile::FindSection(const QString& iName) const
{
    const auto found = fSectionOfName.find(iName);
    return found == fSectionOfName.end() ? nullptr : &*found->second;
}

// Creates a missing section at the end. References and stored iterators must survive later
// insertions, so fSections needs a container with stable elements, such as a linked list.
TAutoSaveMemIniFile::TSection& TAutoSaveMemIniFile::SectionForWriting(const QString& iName)
{
    const auto found = fSectionOfName.find(iName);
    if (found != fSectionOfName.end())
        return *found->second;
    fSections.push_back({iName, {}, {}});
    fSectionOfName.emplace(iName, std::prev(fSections.end()));
    return fSections.back();
}

QByteArray TAutoSaveMemIniFile::ToBytes() const
{
    const QLatin1StringView lineEnd("\r\n");
    QString text;
    for (const TSection& section : fSections) {
        text += u'[' + section.Name + u']' + lineEnd;
        for (const TLine& line : section.Lines) {
            text += line.Key;
            // A bare key stays bare, so it still reads as absent after the save.
            if (line.HasSeparator)
                text += u'=' + line.Text;
            text += lineEnd;
        }
        text += lineEnd;
    }
    // The mark makes the next load take the UTF-8 branch, whatever encoding the file had before.
    return cUtf8Bom + text.toUtf8();
}
