/*
 * Serves configuration values from INI documents that are loaded one per category and kept in
 * memory until they are released. Typed reads and writes turn numbers, colours, switches,
 * passwords and fonts into text and go through ReadString and WriteString, which apply the value
 * encoding; section and item operations work on the document directly and apply the same encoding
 * to values themselves. GetIniFile is the one place that loads a document, and SaveAndDrop the one
 * that takes it out of the cache. The lock must be recursive, because composed operations hold it
 * while calling simpler ones that take it again.
 */
#include "Classes/Config/IniFileConfiguration.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Config/ConfigValueText.h"
#include "Classes/Config/IniValueEncoding.h"
#include "Foundation/LocalSettings.h"
#include "Foundation/StringsAdapter.h"

#include <QFile>

#include <utility>
#include <vector>

namespace {

// The default of ReadStringSafe's inner read: no stored value holds it, and
// the value encoding leaves it as it is.
const QLatin1StringView cAbsentSentinel("{B0E5C3A4-7D21-4F86-9A3E-5C0D8E1F2A67}");

// Shared by ReadSectionItems and WriteSectionItems; changing it makes item lists already stored
// unreadable.
const QLatin1StringView cItemKey("Item");

QString WithTrailingDelimiter(const QString& iDirectory)
{
    // An empty directory stays empty, so file names are then relative to the working directory;
    // adding "/" would point them at the root.
    return iDirectory.isEmpty() || iDirectory.endsWith(u'/') ? iDirectory : iDirectory + u'/';
}

// Whether iName is iPrefix followed by one or more decimal digits, compared with case.
bool IsNumberedSection(const QString& iName, const QString& iPrefix)
{
    // With the prefix "Tool", "Tool0" and "Tool12" match, while "Tool", "Tool1a" and "tool1" do
    // not. The size test refuses the bare prefix, which the digit loop would otherwise accept.
    if (iName.size() <= iPrefix.size() || !iName.startsWith(iPrefix))
        return false;
    for (qsizetype i = iPrefix.size(); i < iName.size(); ++i) {
        if (iName[i] < u'0' || iName[i] > u'9')
            return false;
    }
    return true;
}

// A null list counts as an empty one, so the write methods need no null test of their own.
QStringList LinesOf(const IStrings* iValues)
{
    return iValues ? iValues->ToStringArray() : QStringList();
}

} // namespace

// Opens no file: the cache starts empty and GetIniFile fills it on demand.
TIniFileConfiguration::TIniFileConfiguration(const QString& iDirectory)
    : fMutex(MakeRef<TMutex>()), fDirectory(WithTrailingDelimiter(iDirectory))
{
}

QString TIniFileConfiguration::GetIniFileName(const QString& iCategory) const
{
    // A redirect is used exactly as it stands, without the folder, the alias or the extension.
    // Otherwise the folder "/data/", category "Main" and no alias give "/data/Main.ini".
    const QString redirect = GetConfigRedirect(iCategory);
    if (!redirect.isEmpty())
        return redirect;
    return fDirectory + GetConfigAlias(iCategory) + QStringLiteral(".ini");
}

TAutoSaveMemIniFile& TIniFileConfiguration::GetIniFile(const QString& iCategory)
{
    // Search and insertion are one step under the lock, so two threads asking for the same
    // category get the same document.
    TMutexLocker lock(*fMutex);
    const auto found = fIniFiles.find(iCategory);
    if (found != fIniFiles.end())
        return *found->second;
    // Every file is saved for its owner only: passwords reach the files not
    // only through WritePassword but as the encoded values of section lines
    // (configuration objects), so no file can be told to hold none.
    auto file = std::make_unique<TAutoSaveMemIniFile>(GetIniFileName(iCategory), ifaOwnerOnly);
    // The map owns the document through a pointer, so loading further categories does not move it
    // and references handed out earlier stay usable.
    return *fIniFiles.emplace(iCategory, std::move(file)).first->second;
}

bool TIniFileConfiguration::ConfigExists(const QString& iCategory)
{
    // Looks at the disk and not at the cache, so values written but not yet saved do not make a
    // category exist.
    return QFile::exists(GetIniFileName(iCategory));
}

bool TIniFileConfiguration::SectionExists(const QString& iCategory, const QString& iSection)
{
    TMutexLocker lock(*fMutex);
    return GetIniFile(iCategory).SectionExists(iSection);
}

// ---- Strings ------------------------------------------------------------------

QString TIniFileConfiguration::ReadString(const QString& iCategory, const QString& iSection, const QString& iKey,
                                          const QString& iDefault)
{
    TMutexLocker lock(*fMutex);
    // The default is encoded because the result is decoded whether or not the key was found.
    // Without that, a default such as "a" with its own double quotes would lose them. A default
    // with line breaks comes back with CR LF after each line.
    return DecodeIniValue(GetIniFile(iCategory).ReadString(iSection, iKey, EncodeIniValue(iDefault)));
}

QString TIniFileConfiguration::ReadStringEx(const QString& iCategory, const QStringList& iSections,
                                            const QString& iKey, const QString& iDefault)
{
    // The value found so far is the default of the next read, so the last section that has the key
    // wins. With default x, a first section holding a and a second one without the key, the result
    // is a; if the second holds b, it is b.
    return ReadOverlay(iSections, QString(iDefault), [&](const QString& iSection, const QString& iValue) {
        return ReadString(iCategory, iSection, iKey, iValue);
    });
}

QString TIniFileConfiguration::ReadStringSafe(const QString& iCategory, const QString& iSection,
                                              const QString& iKey, const QString& iDefault)
{
    // Telling an absent key apart from a stored one lets iDefault be returned untouched, without
    // the encoding round trip that ReadString puts its default through.
    const QString result = ReadString(iCategory, iSection, iKey, cAbsentSentinel);
    return result == cAbsentSentinel ? iDefault : result;
}

void TIniFileConfiguration::WriteString(const QString& iCategory, const QString& iSection, const QString& iKey,
                                        const QString& iValue)
{
    TMutexLocker lock(*fMutex);
    GetIniFile(iCategory).WriteString(iSection, iKey, EncodeIniValue(iValue));
}

// ---- Typed values -------------------------------------------------------------

int TIniFileConfiguration::ReadInteger(const QString& iCategory, const QString& iSection, const QString& iKey,
                                       int iDefault)
{
    // An absent key reads as empty text, which leaves the choice of iDefault to the conversion.
    // ReadFloat and ReadColor work the same way.
    return ConfigStrToIntDef(ReadString(iCategory, iSection, iKey, QString()), iDefault);
}

int TIniFileConfiguration::ReadIntegerEx(const QString& iCategory, const QStringList& iSections,
                                         const QString& iKey, int iDefault)
{
    return ReadOverlay(iSections, iDefault, [&](const QString& iSection, int iValue) {
        return ReadInteger(iCategory, iSection, iKey, iValue);
    });
}

void TIniFileConfiguration::WriteInteger(const QString& iCategory, const QString& iSection, const QString& iKey,
                                         int iValue)
{
    WriteString(iCategory, iSection, iKey, IntToConfigStr(iValue));
}

QString TIniFileConfiguration::ReadPassword(const QString& iCategory, const QString& iSection, const QString& iKey,
                                            const QString& iDefault)
{
    return ConfigStrToPassword(ReadString(iCategory, iSection, iKey, iDefault));
}

void TIniFileConfiguration::WritePassword(const QString& iCategory, const QString& iSection, const QString& iKey,
                                          const QString& iValue)
{
    // The converted password is then encoded like any other string, and ReadPassword undoes the
    // two steps in reverse order.
    WriteString(iCategory, iSection, iKey, PasswordToConfigStr(iValue));
}

double TIniFileConfiguration::ReadFloat(const QString& iCategory, const QString& iSection, const QString& iKey,
                                        double iDefault)
{
    return ConfigStrToFloatDef(ReadString(iCategory, iSection, iKey, QString()), iDefault);
}

double TIniFileConfiguration::ReadFloatEx(const QString& iCategory, const QStringList& iSections,
                                          const QString& iKey, double iDefault)
{
    return ReadOverlay(iSections, iDefault, [&](const QString& iSection, double iValue) {
        return ReadFloat(iCategory, iSection, iKey, iValue);
    });
}

void TIniFileConfiguration::WriteFloat(const QString& iCategory, const QString& iSection, const QString& iKey,
                                       double iValue)
{
    WriteString(iCategory, iSection, iKey, FloatToConfigStr(iValue));
}

bool TIniFileConfiguration::ReadOnOff(const QString& iCategory, const QString& iSection, const QString& iKey,
                                      bool iDefault)
{
    // The default travels as text, unlike in ReadInteger. Once the key is stored its text alone
    // decides, and iDefault is not consulted even if that text is neither on nor off.
    return ConfigStrIsOn(ReadString(iCategory, iSection, iKey, OnOffToConfigStr(iDefault)));
}

bool TIniFileConfiguration::ReadOnOffEx(const QString& iCategory, const QStringList& iSections,
                                        const QString& iKey, bool iDefault)
{
    return ReadOverlay(iSections, iDefault, [&](const QString& iSection, bool iValue) {
        return ReadOnOff(iCategory, iSection, iKey, iValue);
    });
}

void TIniFileConfiguration::WriteOnOff(const QString& iCategory, const QString& iSection, const QString& iKey,
                                       bool iValue)
{
    WriteString(iCategory, iSection, iKey, OnOffToConfigStr(iValue));
}

TColor TIniFileConfiguration::ReadColor(const QString& iCategory, const QString& iSection, const QString& iKey,
                                        TColor iDefault)
{
    return ConfigStrToColorDef(ReadString(iCategory, iSection, iKey, QString()), iDefault);
}

TColor TIniFileConfiguration::ReadColorEx(const QString& iCategory, const QStringList& iSections,
                                          const QString& iKey, TColor iDefault)
{
    return ReadOverlay(iSections, iDefault, [&](const QString& iSection, TColor iValue) {
        return ReadColor(iCategory, iSection, iKey, iValue);
    });
}

void TIniFileConfiguration::WriteColor(const QString& iCategory, const QString& iSection, const QString& iKey,
                                       TColor iValue)
{
    WriteString(iCategory, iSection, iKey, ColorToConfigStr(iValue));
}

void TIniFileConfiguration::ReadFont(const QString& iCategory, const QString& iSection, const QString& iFontID,
                                     TFontData& ioFont)
{
    TMutexLocker lock(*fMutex);
    // Each field is its own default, so a section may set just some of the four keys. ReadFontEx
    // relies on this to lay several sections over one font.
    ioFont.Name = ReadString(iCategory, iSection, iFontID + QStringLiteral("FontName"), ioFont.Name);
    ioFont.Size = ReadInteger(iCategory, iSection, iFontID + QStringLiteral("FontSize"), ioFont.Size);
    ioFont.Style = StringToFontStyles(ReadString(iCategory, iSection, iFontID + QStringLiteral("FontStyle"), QString()),
                                      ioFont.Style);
    ioFont.Color = ReadColor(iCategory, iSection, iFontID + QStringLiteral("FontColor"), ioFont.Color);
}

void TIniFileConfiguration::ReadFontEx(const QString& iCategory, const QStringList& iSections,
                                       const QString& iFontID, TFontData& ioFont)
{
    TMutexLocker lock(*fMutex);
    for (const QString& section : iSections)
        ReadFont(iCategory, section, iFontID, ioFont);
}

void TIniFileConfiguration::WriteFont(const QString& iCategory, const QString& iSection, const QString& iFontID,
                                      const TFontData& iFont, bool iIncludeColor)
{
    TMutexLocker lock(*fMutex);
    WriteString(iCategory, iSection, iFontID + QStringLiteral("FontName"), iFont.Name);
    WriteInteger(iCategory, iSection, iFontID + QStringLiteral("FontSize"), iFont.Size);
    WriteString(iCategory, iSection, iFontID + QStringLiteral("FontStyle"), FontStylesToString(iFont.Style));
    // Without iIncludeColor a colour already stored under this font is left as it is, not deleted.
    if (iIncludeColor)
        WriteColor(iCategory, iSection, iFontID + QStringLiteral("FontColor"), iFont.Color);
}

// ---- Sections -----------------------------------------------------------------

TRef<IConfigValues> TIniFileConfiguration::ReadSectionValues(const QString& iCategory, const QString& iSection)
{
    QStringList lines;
    {
        // The lock covers just the copying of the lines. The list built from them is detached from
        // the document, so changing it changes nothing in the store.
        TMutexLocker lock(*fMutex);
        for (const auto& [key, text] : GetIniFile(iCategory).ReadSectionValues(iSection))
            lines.append(key + u'=' + DecodeIniValue(text));
    }
    return MakeRef<TConfigStringList>(lines);
}

void TIniFileConfiguration::WriteSectionLines(TAutoSaveMemIniFile& ioFile, const QString& iSection,
                                              const QStringList& iLines)
{
    for (const QString& line : iLines) {
        // A line without "=" has no name to store it under.
        const qsizetype separator = line.indexOf(u'=');
        // Only the first "=" separates: "Path=a=b" is stored as key "Path" with value "a=b".
        if (separator >= 0)
            ioFile.WriteString(iSection, line.left(separator), EncodeIniValue(line.mid(separator + 1)));
    }
}

void TIniFileConfiguration::WriteSectionValues(const QString& iCategory, const QString& iSection,
                                               const IStrings* iValues)
{
    const QStringList lines = LinesOf(iValues);
    TMutexLocker lock(*fMutex);
    TAutoSaveMemIniFile& file = GetIniFile(iCategory);
    // Erasing first removes keys that the new list no longer has. A null or empty list therefore
    // leaves the section without values.
    file.EraseSection(iSection);
    WriteSectionLines(file, iSection, lines);
}

void TIniFileConfiguration::AppendSectionValues(const QString& iCategory, const QString& iSection,
                                                const IStrings* iValues)
{
    const QStringList lines = LinesOf(iValues);
    TMutexLocker lock(*fMutex);
    // Nothing is erased here: keys named in the lines are replaced or added, the others stay, and
    // a null list writes nothing.
    WriteSectionLines(GetIniFile(iCategory), iSection, lines);
}

TRef<IConfigValues> TIniFileConfiguration::ReadSectionValuesEx(const QString& iCategory,
                                                               const QStringList& iSections)
{
    TMutexLocker lock(*fMutex);
    TRef<TConfigStringList> result = MakeRef<TConfigStringList>();
    // The temporary reference keeps the section's list alive until Merge returns. Sections are
    // merged in the order given, and no sections give an empty list, not null.
    for (const QString& section : iSections)
        result->Merge(ReadSectionValues(iCategory, section).Get());
    return result;
}

TRef<IStrings> TIniFileConfiguration::ReadSectionItems(const QString& iCategory, const QString& iSection)
{
    return ReadSectionValues(iCategory, iSection)->ReadList(cItemKey);
}

void TIniFileConfiguration::WriteSectionItems(const QString& iCategory, const QString& iSection,
                                              const IStrings* iValues)
{
    const QStringList items = LinesOf(iValues);
    TMutexLocker lock(*fMutex);
    TAutoSaveMemIniFile& file = GetIniFile(iCategory);
    // A shorter list would otherwise leave higher-numbered items of the old one behind.
    file.EraseSection(iSection);
    // The items a and b become Item0=a and Item1=b. As the key is generated, an item may itself
    // contain "=" or have none, unlike the lines of WriteSectionValues.
    for (int i = 0; i < items.size(); ++i)
        file.WriteString(iSection, cItemKey + QString::number(i), EncodeIniValue(items[i]));
}

TRef<IStrings> TIniFileConfiguration::GetSections(const QString& iCategory)
{
    TMutexLocker lock(*fMutex);
    return MakeRef<TStringsAdapter>(GetIniFile(iCategory).ReadSections());
}

void TIniFileConfiguration::EraseSection(const QString& iCategory, const QString& iSection)
{
    TMutexLocker lock(*fMutex);
    GetIniFile(iCategory).EraseSection(iSection);
}

void TIniFileConfiguration::EraseCategory(const QString& iCategory)
{
    TMutexLocker lock(*fMutex);
    const auto found = fIniFiles.find(iCategory);
    // The document must leave the cache before the file is removed: a changed one kept there would
    // be saved later and bring the file back. If the save throws, the file is not removed.
    if (found != fIniFiles.end())
        SaveAndDrop(found);
    // Removing a file that does not exist just returns false, which is ignored, so erasing an
    // unknown category is no error.
    QFile::remove(GetIniFileName(iCategory));
}

TRef<IConfigValuesList> TIniFileConfiguration::ReadMultiSectionValues(const QString& iCategory,
                                                                      const QString& iPrefix)
{
    TMutexLocker lock(*fMutex);
    TRef<TConfigStringListList> list = MakeRef<TConfigStringListList>();
    // Numbering starts at 0 and the first gap ends the list: with sections P0, P1 and P3 the
    // result has two elements and P3 is not read.
    for (int i = 0;; ++i) {
        const QString section = iPrefix + QString::number(i);
        if (!GetIniFile(iCategory).SectionExists(section))
            return list;
        list->Add(ReadSectionValues(iCategory, section));
    }
}

void TIniFileConfiguration::WriteMultiSectionValues(const QString& iCategory, const QString& iPrefix,
                                                    const IConfigValuesList* iValues)
{
    const std::vector<QStringList> elements = LinesOfElements(iValues);
    TMutexLocker lock(*fMutex);
    TAutoSaveMemIniFile& file = GetIniFile(iCategory);
    // Every numbered section goes, not just those about to be rewritten. If three elements were
    // replaced by one, the old P1 and P2 would otherwise be read back as elements.
    for (const QString& section : file.ReadSections()) {
        if (IsNumberedSection(section, iPrefix))
            file.EraseSection(section);
    }
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
        WriteSectionLines(file, iPrefix + QString::number(i), elements[i]);
}

void TIniFileConfiguration::DeleteKey(const QString& iCategory, const QString& iSection, const QString& iKey)
{
    TMutexLocker lock(*fMutex);
    GetIniFile(iCategory).DeleteKey(iSection, iKey);
}

// ---- Saving -------------------------------------------------------------------

void TIniFileConfiguration::SaveAndDrop(TIniFiles::iterator iFile)
{
    // Saving here, before the erase, lets a failure reach the caller; left to the document's
    // destruction it would only be logged. The erase ends the life of references obtained from
    // GetIniFile.
    if (iFile->second->GetChanged())
        iFile->second->Save();
    fIniFiles.erase(iFile);
}

void TIniFileConfiguration::Flush()
{
    TMutexLocker lock(*fMutex);
    // Documents stay cached after saving, so references to them remain valid, unlike after
    // ReleaseFile.
    for (auto& [category, file] : fIniFiles) {
        if (file->GetChanged())
            file->Save();
    }
}

void TIniFileConfiguration::ReleaseFile(const QString& iCategory)
{
    TMutexLocker lock(*fMutex);
    const auto found = fIniFiles.find(iCategory);
    // A category that is not loaded has nothing to save, and it is not loaded just to be released.
    if (found != fIniFiles.end())
        SaveAndDrop(found);
}

void TIniFileConfiguration::ReleaseAllFiles()
{
    TMutexLocker lock(*fMutex);
    // SaveAndDrop erases the element, so the loop takes the first one afresh each time. A save
    // that throws ends the loop with that document and the remaining ones still cached.
    while (!fIniFiles.empty())
        SaveAndDrop(fIniFiles.begin());
}
