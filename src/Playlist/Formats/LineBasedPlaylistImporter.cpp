/*
 * Turns the bytes of a text playlist into lines and back, and runs the loop that feeds those lines
 * to a format's own parser. Both load methods end in RunLineLoop, which decodes the file with the
 * encoding from GetEncoding, calls BeginImport to reset the hour and block state, and then passes
 * one line at a time to ParseLine. ParseLine adds the items itself, so the loop adds items only
 * for lines that throw.
 */
#include "Playlist/Formats/LineBasedPlaylistImporter.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/FileTools.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/TextTools.h"

#include <QStringDecoder>
#include <QStringEncoder>

QStringList DecodeTextLines(const QByteArray& iBytes, TTextEncoding iEncoding)
{
    QString text;
    const bool hasUTF8BOM = iBytes.startsWith("\xEF\xBB\xBF");
    switch (iEncoding) {
    case TTextEncoding::Ansi:
        text = AnsiBytesToString(iBytes);
        break;
    case TTextEncoding::UTF8:
        text = QString::fromUtf8(hasUTF8BOM ? iBytes.mid(3) : iBytes);
        break;
    case TTextEncoding::FromBOM:
        // Without one of these three marks the bytes are taken as Ansi, so unmarked UTF-8 is not
        // detected here.
        if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(iBytes);
            bom && (iBytes.startsWith("\xEF\xBB\xBF") || iBytes.startsWith("\xFF\xFE") || iBytes.startsWith("\xFE\xFF"))) {
            // With this flag the decoder hands the mark through as U+FEFF, so it has to be removed
            // by hand before it ends up in the first line.
            QStringDecoder decoder(*bom, QStringConverter::Flag::ConvertInitialBom);
            text = decoder(iBytes);
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
        } else {
            text = AnsiBytesToString(iBytes);
        }
        break;
    }
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype index = 0; index < length; ++index) {
        const QChar c = text.at(index);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, index - start));
        // Skipping the LF keeps CR LF from counting as two ends: "a\r\nb\r\rc" gives "a", "b", ""
        // and "c". Blank lines stay in the list, so indexes match the file.
        if (c == u'\r' && index + 1 < length && text.at(index + 1) == u'\n')
            ++index;
        start = index + 1;
    }
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

QByteArray EncodeTextLines(const QStringList& iLines, TTextEncoding iEncoding, bool iBOM)
{
    QString text;
    for (const QString& line : iLines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    // Returns before the mark is written, so iBOM has no effect for Ansi.
    if (iEncoding == TTextEncoding::Ansi)
        return StringToAnsiBytes(text);
    QByteArray bytes = iBOM ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    return bytes;
}

KV_DEFINE_CLASS(TLineBasedPlaylistImporter, [](TClassInfoBuilder<TLineBasedPlaylistImporter>&) {})

TRef<IPlaylist> TLineBasedPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                                               IProgressIndicator* iProgress)
{
    return RunLineLoop(iFilename, iHour, iBlock, iProgress);
}

TRef<IPlaylist> TLineBasedPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress)
{
    // -1 for hour and block tells ParseLine that the whole file is wanted.
    return RunLineLoop(iFilename, -1, -1, iProgress);
}

// Clears what an earlier load left in the fields. An override that needs them must call this one
// too, or a second load on the same importer starts with the old hour and block.
void TLineBasedPlaylistImporter::BeginImport(IPlaylist*, int, int)
{
    fLastHour = -1;
    fLastBlock = -1;
    fCurrentHour = 0;
    fCurrentBlock = 1;
    fHaveContent = false;
}

TRef<IPlaylist> TLineBasedPlaylistImporter::RunLineLoop(const QString& iFilename, int iHour, int iBlock,
                                                        IProgressIndicator* iProgress)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const QStringList lines = DecodeTextLines(ReadFileBytes(iFilename), GetEncoding());
    BeginImport(playlist.Get(), iHour, iBlock);
    const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(lines.size(), rmNumber);
    for (int index = 0; index < lines.size(); ++index) {
        const QString& line = lines.at(index);
        SetCurrentContext(CurrentFilename() + u'\r' +
                          FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, TDateTime::Now()) + u'\r' +
                          QStringLiteral("Line %1").arg(index) + u'\r' + line);
        // Caught per line: a bad line leaves an error item at its place in the playlist and the
        // next line is still read. Items that the line added before it threw stay.
        try {
            const TRef<IProgressIndicator> sub =
                access ? access->CreateProgressIndicator(QStringLiteral("Line %1").arg(index), false, acAlways)
                       : TRef<IProgressIndicator>();
            ParseLine(index, line, playlist.Get(), iHour, iBlock, ProgressOrDummy(sub.Get()).Get());
        } catch (const Exception& e) {
            playlist->Add(NewErrorItem(e.Message()).Get());
        } catch (const std::exception& e) {
            playlist->Add(NewErrorItem(QString::fromUtf8(e.what())).Get());
        }
    }
    return playlist;
}
