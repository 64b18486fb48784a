#pragma once

// The configuration store over INI files in one folder. Category C is the
// file named by the local setting "ConfigRedirect_" + C, else the folder,
// the local setting "ConfigAlias_" + C (default C) and ".ini". Category names
// are cache keys compared with case. Changes reach the disk only through
// Flush, ReleaseFile, ReleaseAllFiles, EraseCategory and the store's
// destruction; while a category is loaded its file is not read again.
// Saved files are readable by their owner only (they may hold passwords).
//
// Every operation that uses the loaded documents holds the store's recursive
// lock for its whole run, composed ones (overlays, fonts, section values)
// included, so no other thread's change falls between their steps. Lists
// passed in are copied before the lock is taken.

#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/Mutex.h"

#include <QString>

#include <map>
#include <memory>

class TIniFileConfiguration : public TRefCounted, public IConfiguration
{
public:
    explicit TIniFileConfiguration(const QString& iDirectory);

    bool ConfigExists(const QString& iCategory) override;
    bool SectionExists(const QString& iCategory, const QString& iSection) override;
    QString ReadString(const QString& iCategory, const QString& iSection, const QString& iKey,
                       const QString& iDefault) override;
    QString ReadStringEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                         const QString& iDefault) override;
    QString ReadStringSafe(const QString& iCategory, const QString& iSection, const QString& iKey,
                           const QString& iDefault) override;
    void WriteString(const QString& iCategory, const QString& iSection, const QString& iKey,
                     const QString& iValue) override;
    int ReadInteger(const QString& iCategory, const QString& iSection, const QString& iKey, int iDefault) override;
    int ReadIntegerEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                      int iDefault) override;
    void WriteInteger(const QString& iCategory, const QString& iSection, const QString& iKey, int iValue) override;
    QString ReadPassword(const QString& iCategory, const QString& iSection, const QString& iKey,
                         const QString& iDefault) override;
    void WritePassword(const QString& iCategory, const QString& iSection, const QString& iKey,
                       const QString& iValue) override;
    double ReadFloat(const QString& iCategory, const QString& iSection, const QString& iKey, double iDefault) override;
    double ReadFloatEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                       double iDefault) override;
    void WriteFloat(const QString& iCategory, const QString& iSection, const QString& iKey, double iValue) override;
    bool ReadOnOff(const QString& iCategory, const QString& iSection, const QString& iKey, bool iDefault) override;
    bool ReadOnOffEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                     bool iDefault) override;
    void WriteOnOff(const QString& iCategory, const QString& iSection, const QString& iKey, bool iValue) override;
    TColor ReadColor(const QString& iCategory, const QString& iSection, const QString& iKey, TColor iDefault) override;
    TColor ReadColorEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                       TColor iDefault) override;
    void WriteColor(const QString& iCategory, const QString& iSection, const QString& iKey, TColor iValue) override;
    void ReadFont(const QString& iCategory, const QString& iSection, const QString& iFontID,
                  TFontData& ioFont) override;
    void ReadFontEx(const QString& iCategory, const QStringList& iSections, const QString& iFontID,
                    TFontData& ioFont) override;
    void WriteFont(const QString& iCategory, const QString& iSection, const QString& iFontID, const TFontData& iFont,
                   bool iIncludeColor) override;
    TRef<IConfigValues> ReadSectionValues(const QString& iCategory, const QString& iSection) override;
    void WriteSectionValues(const QString& iCategory, const QString& iSection, const IStrings* iValues) override;
    void AppendSectionValues(const QString& iCategory, const QString& iSection, const IStrings* iValues) override;
    TRef<IConfigValues> ReadSectionValuesEx(const QString& iCategory, const QStringList& iSections) override;
    TRef<IStrings> ReadSectionItems(const QString& iCategory, const QString& iSection) override;
    void WriteSectionItems(const QString& iCategory, const QString& iSection, const IStrings* iValues) override;
    TRef<IStrings> GetSections(const QString& iCategory) override;
    void EraseSection(const QString& iCategory, const QString& iSection) override;
    void EraseCategory(const QString& iCategory) override;
    TRef<IConfigValuesList> ReadMultiSectionValues(const QString& iCategory, const QString& iPrefix) override;
    void WriteMultiSectionValues(const QString& iCategory, const QString& iPrefix,
                                 const IConfigValuesList* iValues) override;
    void DeleteKey(const QString& iCategory, const QString& iSection, const QString& iKey) override;
    void Flush() override;
    void ReleaseFile(const QString& iCategory) override;
    void ReleaseAllFiles() override;

    // The file of a category (see above).
    QString GetIniFileName(const QString& iCategory) const;

protected:
    // Documents still changed are saved as they are destroyed; a failure is
    // only written with qWarning.
    ~TIniFileConfiguration() override = default;

    // The category's document, loaded and cached at its first use. Call with
    // the lock held; the reference stays valid until the category is released.
    virtual TAutoSaveMemIniFile& GetIniFile(const QString& iCategory);

private:
    using TIniFiles = std::map<QString, std::unique_ptr<TAutoSaveMemIniFile>>;

    // Saves a changed document and drops it; on failure it stays cached.
    void SaveAndDrop(TIniFiles::iterator iFile);
    void WriteSectionLines(TAutoSaveMemIniFile& ioFile, const QString& iSection, const QStringList& iLines);

    // The overlay of the Ex reads: each section in turn may override the
    // value found so far, all as one step under the lock.
    template <class T, class TReadOne>
    T ReadOverlay(const QStringList& iSections, T iValue, TReadOne iReadOne)
    {
        TMutexLocker lock(*fMutex);
        for (const QString& section : iSections)
            iValue = iReadOne(section, iValue);
        return iValue;
    }

    TRef<IMutex> fMutex;
    // With a trailing "/".
    QString fDirectory;
    TIniFiles fIniFiles;
};
