#pragma once

// Printable HTML pages of a playlist: a table with one row per item
// (position, title and artist, duration, ramps, end type), and in the
// extended form also the calculated start times and one column per
// standard attribute.

#include "Playlist/Formats/BaseFileStorage.h"

#include <QString>
#include <QStringList>

class IPlaylist;

class TBaseHTMLPlaylistExporter : public TBasePlaylistExporter
{
    KV_CLASS(TBaseHTMLPlaylistExporter, TBasePlaylistExporter)

public:
    using TBasePlaylistExporter::TBasePlaylistExporter;

    // The page's lines: the header template, one entry per item row and the
    // footer template.
    QStringList HTMLPlaylistLines(IPlaylist* iPlaylist, bool iExtended) const;

protected:
    ~TBaseHTMLPlaylistExporter() override = default;

    // Writes the page in the ANSI code page, each line ended by CR LF.
    void WriteHTMLPlaylist(IPlaylist* iPlaylist, const QString& iFilename, bool iExtended) const;

private:
    QString PageTitle(IPlaylist* iPlaylist) const;
};

class THTMLPlaylistExporter : public TBaseHTMLPlaylistExporter
{
    KV_CLASS(THTMLPlaylistExporter, TBaseHTMLPlaylistExporter)

public:
    using TBaseHTMLPlaylistExporter::TBaseHTMLPlaylistExporter;

    void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) override;

protected:
    ~THTMLPlaylistExporter() override = default;
};

class TExtHTMLPlaylistExporter : public TBaseHTMLPlaylistExporter
{
    KV_CLASS(TExtHTMLPlaylistExporter, TBaseHTMLPlaylistExporter)

public:
    using TBaseHTMLPlaylistExporter::TBaseHTMLPlaylistExporter;

    void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) override;

protected:
    ~TExtHTMLPlaylistExporter() override = default;
};

// Text as HTML: ASCII letters, digits and "_" stay; characters with a named
// HTML 4 entity (and the apostrophe) become that entity; in a run of blanks
// every second one becomes "&nbsp;". Characters the ANSI code page cannot
// hold become numeric references, so the written page keeps them.
QString TextToHTML(const QString& iText);
