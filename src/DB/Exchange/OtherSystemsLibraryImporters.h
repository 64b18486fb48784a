/*
 * Declares two families of importers that differ in where they hook into the import. The SAM4 and
 * DRS2006 classes override ImportLine, which gets one line of text, and keep option switches that
 * are looked up through Setting. The GSelector classes override ImportWithCallback itself, so they
 * get the file name and the progress indicator directly, and their two concrete classes differ in
 * the answer to IsLink. Both entry points take one callback for modified items and one for new
 * ones.
 */
#pragma once

// Importers of other playout and scheduling systems' library exports: the
// SAM4 song list in its old (45 columns) and new (50 columns) layout, the
// DRS2006 v3 text export and the GSelector song and link XML files. All
// match by file name; DRS2006 and GSelector create items for files not yet
// in the library.

#include "DB/Exchange/LibraryImporters.h"
#include "Foundation/DelimitedText.h"

class ISXMLNode;

class TBaseSAM4DBImporter : public TLineBasedDBImporter
{
    KV_CLASS(TBaseSAM4DBImporter, TLineBasedDBImporter)

public:
    using TLineBasedDBImporter::TLineBasedDBImporter;

protected:
    // Protected, so code outside the hierarchy can neither delete an importer through this type
    // nor create one on the stack.
    ~TBaseSAM4DBImporter() override = default;

    void BeginImport(IDBAccess* iDatabase) override;
    // A key missing from fSettings counts as switched on. With an empty hash every option is on,
    // and an option is off when its key is stored as false.
    bool Setting(const QString& iKey) const { return fSettings.value(iKey, true); }
    // The cue pairs "c=", "i=", "f=" and "x=" of a cue field, in milliseconds.
    void ApplyCueField(IPlaylistItem* iItem, const QString& iField) const;

private:
    // Private, so the two SAM4 layouts read options through Setting and share its default.
    QHash<QString, bool> fSettings;
};

class TSAM4DBImporter : public TBaseSAM4DBImporter
{
    KV_CLASS(TSAM4DBImporter, TBaseSAM4DBImporter)

public:
    using TBaseSAM4DBImporter::TBaseSAM4DBImporter;

protected:
    ~TSAM4DBImporter() override = default;
    void ImportLine(IDBAccess* iDatabase, const QString& iLine, const TItemCallback& iCallbackModified,
                    const TItemCallback& iCallbackNew, QString& oTitle) override;
};

class TSAM4NewDBImporter : public TBaseSAM4DBImporter
{
    KV_CLASS(TSAM4NewDBImporter, TBaseSAM4DBImporter)

public:
    using TBaseSAM4DBImporter::TBaseSAM4DBImporter;

protected:
    ~TSAM4NewDBImporter() override = default;
    void ImportLine(IDBAccess* iDatabase, const QString& iLine, const TItemCallback& iCallbackModified,
                    const TItemCallback& iCallbackNew, QString& oTitle) override;
};

class TDRS2006v3DBImporter : public TLineBasedDBImporter
{
    KV_CLASS(TDRS2006v3DBImporter, TLineBasedDBImporter)

public:
    using TLineBasedDBImporter::TLineBasedDBImporter;

protected:
    ~TDRS2006v3DBImporter() override = default;

    void BeginImport(IDBAccess* iDatabase) override;
    void ImportLine(IDBAccess* iDatabase, const QString& iLine, const TItemCallback& iCallbackModified,
                    const TItemCallback& iCallbackNew, QString& oTitle) override;
    // A fixed answer that depends on neither the settings nor the file.
    TTextEncoding GetEncoding() const override { return TTextEncoding::UTF8; }

private:
    // Same default as in the SAM4 base class, but over this class's own hash.
    bool Setting(const QString& iKey) const { return fSettings.value(iKey, true); }

    QString fStorageLocation;
    // A semicolon until another character is assigned.
    QChar fSeparator = u';';
    QHash<QString, bool> fSettings;
};

class TBaseGSelectorDBImporter : public TBaseDBImporter
{
    KV_CLASS(TBaseGSelectorDBImporter, TBaseDBImporter)

public:
    using TBaseDBImporter::TBaseDBImporter;

    void ImportWithCallback(IDBAccess* iDatabase, const QString& iFilename, const TItemCallback& iCallbackModified,
                            const TItemCallback& iCallbackNew, IProgressIndicator* iProgressIndicator) override;

protected:
    ~TBaseGSelectorDBImporter() override = default;

    // Pure virtual, so each concrete class must say which of the two XML files it reads.
    virtual bool IsLink() const = 0;
};

class TGSelectorDBImporter : public TBaseGSelectorDBImporter
{
    KV_CLASS(TGSelectorDBImporter, TBaseGSelectorDBImporter)

public:
    using TBaseGSelectorDBImporter::TBaseGSelectorDBImporter;

protected:
    ~TGSelectorDBImporter() override = default;
    bool IsLink() const override { return false; }
};

class TGSelectorLinkDBImporter : public TBaseGSelectorDBImporter
{
    KV_CLASS(TGSelectorLinkDBImporter, TBaseGSelectorDBImporter)

public:
    using TBaseGSelectorDBImporter::TBaseGSelectorDBImporter;

protected:
    ~TGSelectorLinkDBImporter() override = default;
    bool IsLink() const override { return true; }
};
