#pragma once

// The configuration section in memory: a string list with the typed
// operations of IConfigValues. After every change, lines without "=" are
// removed; a list copied from another keeps them until its first change.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/StringsAdapter.h"

#include <QStringList>

class TConfigStringList : public TStringsAdapter, public IConfigValues
{
public:
    TConfigStringList() = default;
    // The lines, less those without "=".
    explicit TConfigStringList(const QStringList& iLines);

    // A copy of iSource's lines as they are.
    static TRef<TConfigStringList> CreateCloned(const IStrings* iSource);

    QString ReadString(const QString& iKey, const QString& iDefault) const override;
    QString ReadPassword(const QString& iKey, const QString& iDefault) const override;
    int ReadInteger(const QString& iKey, int iDefault) const override;
    double ReadFloat(const QString& iKey, double iDefault) const override;
    bool ReadOnOff(const QString& iKey, bool iDefault) const override;
    TColor ReadColor(const QString& iKey, TColor iDefault) const override;
    void ReadFont(const QString& iFontID, TFontData& ioFont) const override;
    TRef<IStrings> ReadList(const QString& iKey) const override;
    QStringList ReadStringArray(const QString& iKey) const override;
    TRef<IStrings> ReadNameValueList(const QString& iKey1, const QString& iKey2) const override;
    TRef<IConfigValues> ReadValues(const QString& iPrefix) const override;
    TRef<IConfigValuesList> ReadSubSection(const QString& iPrefix) const override;

    void WriteString(const QString& iKey, const QString& iValue) override;
    void WritePassword(const QString& iKey, const QString& iValue) override;
    void WriteInteger(const QString& iKey, int iValue) override;
    void WriteFloat(const QString& iKey, double iValue) override;
    void WriteOnOff(const QString& iKey, bool iValue) override;
    void WriteColor(const QString& iKey, TColor iValue) override;
    void WriteFont(const QString& iFontID, const TFontData& iFont, bool iIncludeColor) override;
    void WriteList(const QString& iKey, const IStrings* iList) override;
    void WriteStringArray(const QString& iKey, const QStringList& iStrings) override;
    void WriteNameValueList(const QString& iKey1, const QString& iKey2, const IStrings* iList) override;
    void WriteValues(const QString& iPrefix, const IConfigValues* iValues) override;
    void WriteSubSection(const QString& iPrefix, const IConfigValuesList* iValues) override;
    void DeleteKey(const QString& iKey) override;
    TRef<IConfigValues> CloneValues() const override;
    void Merge(const IStrings* iOther) override;
    TRef<IStrings> AsStrings() const override;
    TRef<IConfigValues> This() override;

protected:
    ~TConfigStringList() override = default;

    // Removes the lines without "=" before the lock is released.
    void EndUpdate() override;

private:
    void RemoveLinesWithoutSeparator();
    // Runs iAction as one change: the lock and the list's bracket are held throughout.
    template <class TAction>
    void WithinBulkChange(TAction&& iAction);
};
