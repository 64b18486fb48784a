#pragma once

// M3U readers: Windows-1252, percent-encoded (as other players write file
// URIs) and UTF-8. Besides file lines they restore the items of the
// "#Kestrova" directives and read the cue points of two extended EXTINF
// forms. A file line whose item cannot be made becomes a dummy titled
// "M3U IMPORT ERROR: " and the line.

#include "Playlist/Formats/LineBasedPlaylistImporter.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QString>
#include <QStringList>

// The fields of a "#Kestrova DUMMY" or "SILENCE" line after its keyword
// (iAfterKeyword: the trimmed line from just past the keyword): a blank,
// the duration, and after further blanks the title. Empty fields are
// absent. False for a text with a line break in it, which the caller reads
// with the full pattern.
struct TM3UDurationTitle
{
    QString Duration;
    QString Title;
};
bool ReadM3UDurationTitle(QStringView iAfterKeyword, TM3UDurationTitle& oFields);

class TBaseM3UPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TBaseM3UPlaylistImporter, TBasePlaylistImporter)

public:
    TBaseM3UPlaylistImporter(IInstanceData* iInstance, TTextEncoding iEncoding, bool iURLEncoded);

    // Consumes lines from the front of ioLines and adds their items to
    // iResult; returns at the end of the lines or at the end of a level.
    // Relative names resolve against the current directory here, against
    // the file's folder in a load.
    void LoadFromM3UData(IPlaylist* iResult, QStringList& ioLines);

protected:
    ~TBaseM3UPlaylistImporter() override;

    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;

private:
    struct TPending
    {
        bool HaveColor = false;
        TColor Color = 0;
        TPlaylistItemType ItemType = pitUnknown;
        double FixTime = -1.0;
        QString SPLText;
        QString PipeText;
        double PipeDuration = 0.0;
        bool HaveExtInf = false;
    };
    struct TCursor
    {
        QStringList& Lines;
        qsizetype Next = 0;
        bool AtEnd() const { return Next >= Lines.size(); }
        QString Take() { return Lines.at(Next++); }
    };

    void ReadLevel(IPlaylist* iResult, TCursor& ioCursor, int iDepth);
    void ReadRegions(IRegionContainerPlaylistItem* iContainer, TCursor& ioCursor, int iDepth);
    void AddWithPending(IPlaylist* iResult, IPlaylistItem* iItem);
    // Whether the load takes one more item (see TPlaylistLoadScope); the
    // first refusal is logged.
    bool TakeItem();
    void AddErrorDummy(IPlaylist* iResult, const QString& iMessage);
    void ReadDatabaseItem(IPlaylist* iResult, const QString& iID, const QString& iDatabase);
    void ReadInclude(IPlaylist* iResult, const QString& iName);
    void ReadFileLine(IPlaylist* iResult, const QString& iLine);
    QString FullName(const QString& iName) const;

    TTextEncoding fEncoding;
    bool fURLEncoded;
    // The folder relative names resolve against; empty: the current one.
    QString fBaseFolder;
    // The file being read, for the log.
    QString fFilename;
    TPending fPending;
};

class TM3UPlaylistImporter : public TBaseM3UPlaylistImporter
{
    KV_CLASS(TM3UPlaylistImporter, TBaseM3UPlaylistImporter)

public:
    explicit TM3UPlaylistImporter(IInstanceData* iInstance)
        : TBaseM3UPlaylistImporter(iInstance, TTextEncoding::Ansi, false)
    {
    }

protected:
    ~TM3UPlaylistImporter() override = default;
};

class TM3U8PlaylistImporter : public TBaseM3UPlaylistImporter
{
    KV_CLASS(TM3U8PlaylistImporter, TBaseM3UPlaylistImporter)

public:
    explicit TM3U8PlaylistImporter(IInstanceData* iInstance)
        : TBaseM3UPlaylistImporter(iInstance, TTextEncoding::UTF8, false)
    {
    }

protected:
    ~TM3U8PlaylistImporter() override = default;
};

class TUrlEncodedM3UPlaylistImporter : public TBaseM3UPlaylistImporter
{
    KV_CLASS(TUrlEncodedM3UPlaylistImporter, TBaseM3UPlaylistImporter)

public:
    explicit TUrlEncodedM3UPlaylistImporter(IInstanceData* iInstance)
        : TBaseM3UPlaylistImporter(iInstance, TTextEncoding::Ansi, true)
    {
    }

protected:
    ~TUrlEncodedM3UPlaylistImporter() override = default;
};

// The percent escapes of iText decoded as UTF-8 ("file://" names become
// paths); raises EConvertError for "%00", which no file name can hold.
QString DecodePercentEscapes(const QString& iText);

// Fields separated by "|"; double quotes enclose a field that holds one.
QStringList SplitPipeFields(const QString& iText);
