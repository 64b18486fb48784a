#pragma once

// The configuration store of an instance: settings addressed by category,
// section and key. Each category is one INI file, loaded at its first use,
// changed in memory and written back whole when the store is flushed or the
// category released.
//
// Values are text; the typed operations store the text forms of
// ConfigValueText.h. The "Ex" reads overlay sections: the result starts as
// the default and each section of iSections that holds the key replaces it,
// so the last one decides. Returned lists are new and independent: changing
// them changes nothing in the store. Any thread may use the store.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/FontData.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QStringList>

class IStrings;

class IConfiguration : public virtual IInterface
{
    KV_INTERFACE_ID("{D7CCD05A-259B-4803-A4D5-5250F09770E1}")
public:
    // Whether the category's file exists on disk; the loaded documents are not consulted.
    virtual bool ConfigExists(const QString& iCategory) = 0;
    virtual bool SectionExists(const QString& iCategory, const QString& iSection) = 0;
    // The value, or iDefault when the key is absent; a multi-line default
    // then comes back with CR LF line ends and a final CR LF.
    virtual QString ReadString(const QString& iCategory, const QString& iSection, const QString& iKey,
                               const QString& iDefault) = 0;
    virtual QString ReadStringEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                                 const QString& iDefault) = 0;
    // As ReadString, but an absent key gives iDefault exactly as given.
    virtual QString ReadStringSafe(const QString& iCategory, const QString& iSection, const QString& iKey,
                                   const QString& iDefault) = 0;
    // Replaces the key's line or appends it, creating the section when missing.
    virtual void WriteString(const QString& iCategory, const QString& iSection, const QString& iKey,
                             const QString& iValue) = 0;
    virtual int ReadInteger(const QString& iCategory, const QString& iSection, const QString& iKey, int iDefault) = 0;
    virtual int ReadIntegerEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                              int iDefault) = 0;
    virtual void WriteInteger(const QString& iCategory, const QString& iSection, const QString& iKey, int iValue) = 0;
    virtual QString ReadPassword(const QString& iCategory, const QString& iSection, const QString& iKey,
                                 const QString& iDefault) = 0;
    // Stored as "base64:" and the Base64 of the text: an encoding, not encryption.
    virtual void WritePassword(const QString& iCategory, const QString& iSection, const QString& iKey,
                               const QString& iValue) = 0;
    virtual double ReadFloat(const QString& iCategory, const QString& iSection, const QString& iKey,
                             double iDefault) = 0;
    virtual double ReadFloatEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                               double iDefault) = 0;
    virtual void WriteFloat(const QString& iCategory, const QString& iSection, const QString& iKey,
                            double iValue) = 0;
    virtual bool ReadOnOff(const QString& iCategory, const QString& iSection, const QString& iKey, bool iDefault) = 0;
    virtual bool ReadOnOffEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                             bool iDefault) = 0;
    virtual void WriteOnOff(const QString& iCategory, const QString& iSection, const QString& iKey, bool iValue) = 0;
    virtual TColor ReadColor(const QString& iCategory, const QString& iSection, const QString& iKey,
                             TColor iDefault) = 0;
    virtual TColor ReadColorEx(const QString& iCategory, const QStringList& iSections, const QString& iKey,
                               TColor iDefault) = 0;
    virtual void WriteColor(const QString& iCategory, const QString& iSection, const QString& iKey,
                            TColor iValue) = 0;
    // Each of the four keys under iFontID that is absent keeps its property.
    virtual void ReadFont(const QString& iCategory, const QString& iSection, const QString& iFontID,
                          TFontData& ioFont) = 0;
    virtual void ReadFontEx(const QString& iCategory, const QStringList& iSections, const QString& iFontID,
                            TFontData& ioFont) = 0;
    virtual void WriteFont(const QString& iCategory, const QString& iSection, const QString& iFontID,
                           const TFontData& iFont, bool iIncludeColor) = 0;
    // The section's lines in order, values decoded; empty when absent.
    virtual TRef<IConfigValues> ReadSectionValues(const QString& iCategory, const QString& iSection) = 0;
    // Erases the section, then AppendSectionValues.
    virtual void WriteSectionValues(const QString& iCategory, const QString& iSection, const IStrings* iValues) = 0;
    // WriteString of each name=value line of iValues, in order.
    virtual void AppendSectionValues(const QString& iCategory, const QString& iSection, const IStrings* iValues) = 0;
    // The sections merged in order: a later section's value replaces an
    // earlier one, and an empty one removes it.
    virtual TRef<IConfigValues> ReadSectionValuesEx(const QString& iCategory, const QStringList& iSections) = 0;
    // The values of "Item0", "Item1", ... up to the first absent number.
    virtual TRef<IStrings> ReadSectionItems(const QString& iCategory, const QString& iSection) = 0;
    // Erases the section, then writes line i under "Item" + i.
    virtual void WriteSectionItems(const QString& iCategory, const QString& iSection, const IStrings* iValues) = 0;
    // All section names in file order.
    virtual TRef<IStrings> GetSections(const QString& iCategory) = 0;
    virtual void EraseSection(const QString& iCategory, const QString& iSection) = 0;
    // Drops the loaded document (saving it first when changed), then deletes
    // the file; a failure to delete is ignored.
    virtual void EraseCategory(const QString& iCategory) = 0;
    // Sections iPrefix + "0", iPrefix + "1", ... up to the first missing number.
    virtual TRef<IConfigValuesList> ReadMultiSectionValues(const QString& iCategory, const QString& iPrefix) = 0;
    // Erases every section named iPrefix followed by digits (compared with
    // case), then writes element i as section iPrefix + i.
    virtual void WriteMultiSectionValues(const QString& iCategory, const QString& iPrefix,
                                         const IConfigValuesList* iValues) = 0;
    virtual void DeleteKey(const QString& iCategory, const QString& iSection, const QString& iKey) = 0;
    // Saves every changed document. A failed save raises; that document and
    // those not yet saved stay changed.
    virtual void Flush() = 0;
    // Drops the loaded document, saving it first when changed; the next
    // access reads the file again. A failed save raises and keeps the document.
    virtual void ReleaseFile(const QString& iCategory) = 0;
    virtual void ReleaseAllFiles() = 0;

protected:
    ~IConfiguration() override = default;
};
