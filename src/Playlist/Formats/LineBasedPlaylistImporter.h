#pragma once

// Text playlist formats read line by line, and the text encodings that the
// text formats read and write.

#include "Playlist/Formats/BasePlaylistImporter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Ansi is Windows-1252; FromBOM takes UTF-8 or UTF-16 from a byte-order
// mark and Ansi without one.
enum class TTextEncoding { Ansi, UTF8, FromBOM };

// The lines of a text: a leading byte-order mark of the encoding is
// skipped; lines end at CR, LF or CR LF; a last line without end counts.
QStringList DecodeTextLines(const QByteArray& iBytes, TTextEncoding iEncoding);
// Every line followed by CR LF; UTF-8 gets a byte-order mark when iBOM.
QByteArray EncodeTextLines(const QStringList& iLines, TTextEncoding iEncoding, bool iBOM);

class TLineBasedPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TLineBasedPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TLineBasedPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;

    virtual TTextEncoding GetEncoding() const { return TTextEncoding::Ansi; }
    virtual void BeginImport(IPlaylist* iPlaylist, int iHour, int iBlock);
    virtual void EndImport() {}
    // Appends the line's items itself and skips lines outside the hour and
    // block asked for; EInvalidLine for a line without an entry.
    virtual void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                           IProgressIndicator* iProgress) = 0;

    int fLastHour = -1;
    int fLastBlock = -1;
    int fCurrentHour = 0;
    int fCurrentBlock = 1;
    bool fHaveContent = false;

private:
    TRef<IPlaylist> RunLineLoop(const QString& iFilename, int iHour, int iBlock, IProgressIndicator* iProgress);
};
