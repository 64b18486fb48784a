#pragma once

// Line formats of outside schedulers that carry more than an ID per line:
// the generic TPI and simple CSV texts (with options inside the file) and
// the logs of systems that name audio files.

#include "Classes/FileAccess/FileImportTypes.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"

// The fields of a line split at a tab when it has one, else at commas; a
// field in double quotes may hold the separator ("" is a quote).
QStringList SplitDelimitedFields(const QString& iLine);
// The same, split at iSeparator only.
QStringList SplitFieldsAt(const QString& iLine, QChar iSeparator);
// A name that is safe as a file name: letters a-z, A-Z, digits and "-"
// stay, the replacement character read as ANSI becomes "a", the rest "_".
QString FilenameSafeForm(const QString& iName);

// TPI: delimited lines "start time, timing code, type, value, ..." with
// option ("O"), block ("B"), remark ("R") and item lines (D, E, I, F).
class TTPIPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TTPIPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TTPIPlaylistImporter() override = default;

    TTextEncoding GetEncoding() const override { return TTextEncoding::UTF8; }
    void BeginImport(IPlaylist* iPlaylist, int iHour, int iBlock) override;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;

private:
    void ReadOption(const QStringList& iFields);
    TRef<IPlaylistItem> ItemOfLine(const QString& iType, const QStringList& iFields);

    TPlaylistItemType fOverrideItemType = pitUnknown;
    TFileImportTasks fFileTasks;
    bool fHaveBlockMarker = false;
};

// Simple CSV: "HH:MM[:SS],key[,title]" with "# ItemType=" and
// "# ImportTasks=" option lines.
class TBaseSimpleCSVPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TBaseSimpleCSVPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TBaseSimpleCSVPlaylistImporter() override = default;

    TTextEncoding GetEncoding() const override { return TTextEncoding::UTF8; }
    void BeginImport(IPlaylist* iPlaylist, int iHour, int iBlock) override;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
    // The item for the key field; iFurther is the third field.
    virtual TRef<IPlaylistItem> LookupKeyItem(const QString& iKey, const QString& iFurther) = 0;

    TPlaylistItemType OverrideItemType() const { return fOverrideItemType; }
    TFileImportTasks FileTasks() const { return fFileTasks; }

private:
    TPlaylistItemType fOverrideItemType = pitUnknown;
    TFileImportTasks fFileTasks;
};

class TSimpleCSVInternalIDPlaylistImporter : public TBaseSimpleCSVPlaylistImporter
{
    KV_CLASS(TSimpleCSVInternalIDPlaylistImporter, TBaseSimpleCSVPlaylistImporter)

public:
    using TBaseSimpleCSVPlaylistImporter::TBaseSimpleCSVPlaylistImporter;

protected:
    ~TSimpleCSVInternalIDPlaylistImporter() override = default;
    TRef<IPlaylistItem> LookupKeyItem(const QString& iKey, const QString& iFurther) override;
};

class TSimpleCSVExternalIDPlaylistImporter : public TBaseSimpleCSVPlaylistImporter
{
    KV_CLASS(TSimpleCSVExternalIDPlaylistImporter, TBaseSimpleCSVPlaylistImporter)

public:
    using TBaseSimpleCSVPlaylistImporter::TBaseSimpleCSVPlaylistImporter;

protected:
    ~TSimpleCSVExternalIDPlaylistImporter() override = default;
    TRef<IPlaylistItem> LookupKeyItem(const QString& iKey, const QString& iFurther) override;
};

class TSimpleCSVFilenamePlaylistImporter : public TBaseSimpleCSVPlaylistImporter
{
    KV_CLASS(TSimpleCSVFilenamePlaylistImporter, TBaseSimpleCSVPlaylistImporter)

public:
    using TBaseSimpleCSVPlaylistImporter::TBaseSimpleCSVPlaylistImporter;

protected:
    ~TSimpleCSVFilenamePlaylistImporter() override = default;
    TRef<IPlaylistItem> LookupKeyItem(const QString& iKey, const QString& iFurther) override;
};

// DynaMix: "H:MM:SS<tab>file<tab>M:SS<tab>title".
class TDynaMixPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TDynaMixPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TDynaMixPlaylistImporter() override = default;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// DynaMix LST: a "H:MM:SS title" line, then the file name on the next one.
class TDynaMixLSTPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TDynaMixLSTPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TDynaMixLSTPlaylistImporter() override = default;
    void BeginImport(IPlaylist* iPlaylist, int iHour, int iBlock) override;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;

private:
    int fStartHour = 0;
    int fStartBlock = 0;
    QString fTitle;
    bool fNextIsFilename = false;
};

// SR text: "HH:MM name ramp / MM:SS / ...", the files named after the
// name in the log's folder.
class TSRTextPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TSRTextPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TSRTextPlaylistImporter() override = default;
    TTextEncoding GetEncoding() const override { return TTextEncoding::UTF8; }
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// RAM-COMM: comma records; "20" opens a break at HH:MM, "21" closes it and
// "11" is a commercial named by its number.
class TRAMCOMMPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TRAMCOMMPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TRAMCOMMPlaylistImporter() override = default;
    void PrepareFile(const QString& iFilename) override;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;

private:
    QString fBaseFolder;
    QString fFileExtension;
};

// Meridian: "HH:MM|file (21)|title (30)|MM:SS".
class TMeridianPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TMeridianPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TMeridianPlaylistImporter() override = default;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// Zillenbiller SA1 break lists: "HH:MM" break lines, then indented spots in
// fixed columns.
class TZillenbillerSA1PlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TZillenbillerSA1PlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TZillenbillerSA1PlaylistImporter() override = default;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};
