#pragma once

// The content providers of an on-air playlist: "(Untitled)" for a new
// playlist, which cannot be saved back, and a playlist file, saved back
// through the exporter of its format. Providers hold no state that
// changes; a new source is a new provider.

#include "Playout/PlaylistContentIntf.h"

class TBasePlaylistContentProvider : public TUpdateObject, public virtual IPlaylistContentProvider
{
    KV_CLASS(TBasePlaylistContentProvider, TUpdateObject)

public:
    explicit TBasePlaylistContentProvider(IInstanceData* iInstance);

    QString GetShortCaption() const override = 0;
    // The short caption.
    QString GetLongCaption() const override;

protected:
    ~TBasePlaylistContentProvider() override = default;
};

class TUntitledPlaylistContentProvider : public TBasePlaylistContentProvider,
                                         public virtual IUntitledPlaylistContentProvider
{
    KV_CLASS(TUntitledPlaylistContentProvider, TBasePlaylistContentProvider)

public:
    explicit TUntitledPlaylistContentProvider(IInstanceData* iInstance);

    // The translated "(Untitled)".
    QString GetShortCaption() const override;
    // Every untitled provider stands for the same (missing) source.
    bool Equals(IPlaylistContentProvider* iOther) const override;
    bool CanSaveContent() const override { return false; }
    // Raises EMessage "Cannot save to Untitled".
    void SaveContent(IPlaylist* iContent, IPlaylist* iBaseContent, TPlaylistVersionInfo& ioVersionInfo) override;
    // A new empty playlist, empty version information.
    void GetCurrentContent(TRef<IPlaylist>& oContent, TPlaylistVersionInfo& oVersionInfo) override;

protected:
    ~TUntitledPlaylistContentProvider() override = default;
};

class TFilePlaylistContentProvider : public TBasePlaylistContentProvider, public virtual IFilePlaylistContentProvider
{
    KV_CLASS(TFilePlaylistContentProvider, TBasePlaylistContentProvider)

public:
    // iExporter may be null: the format can be read but not written.
    TFilePlaylistContentProvider(IInstanceData* iInstance, TRef<IPlaylistExporter> iExporter, QString iFilename);

    // The full path.
    QString GetShortCaption() const override { return fFilename; }
    // Another file provider of exactly this path (case-sensitive).
    bool Equals(IPlaylistContentProvider* iOther) const override;
    bool CanSaveContent() const override;
    // Through the exporter; the base content and the version are not used.
    void SaveContent(IPlaylist* iContent, IPlaylist* iBaseContent, TPlaylistVersionInfo& ioVersionInfo) override;
    // The file loaded anew into a new playlist; empty version information.
    void GetCurrentContent(TRef<IPlaylist>& oContent, TPlaylistVersionInfo& oVersionInfo) override;
    QString GetFilename() const override { return fFilename; }
    TRef<IPlaylistExporter> GetExporter() const override { return fExporter; }

protected:
    ~TFilePlaylistContentProvider() override = default;

private:
    const TRef<IPlaylistExporter> fExporter;
    const QString fFilename;
};
