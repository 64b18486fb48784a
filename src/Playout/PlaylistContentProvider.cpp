/*
 * Supplies an on-air playlist's content from one of two sources: nothing yet, or a file. Both
 * classes create playlists through the instance's factory, and the file one then loads its path
 * into the new object. Saving goes through the exporter given at construction, so CanSaveContent
 * should be asked before SaveContent, which raises EMessage for an untitled playlist or a missing
 * exporter. The version information plays no part in saving and is emptied on reading.
 */
#include "Playout/PlaylistContentProvider.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

TRef<IPlaylist> NewPlaylist(IInstanceData* iInstance)
{
    return iInstance->GetFactory()->CreatePlaylist();
}

} // namespace

KV_DEFINE_CLASS(TBasePlaylistContentProvider, [](TClassInfoBuilder<TBasePlaylistContentProvider>& b) {
    b.Implements<IPlaylistContentProvider>();
})

TBasePlaylistContentProvider::TBasePlaylistContentProvider(IInstanceData* iInstance) : TUpdateObject(iInstance) {}

// File providers inherit this too, so both of their captions are the full path.
QString TBasePlaylistContentProvider::GetLongCaption() const
{
    return GetShortCaption();
}

KV_DEFINE_CLASS(TUntitledPlaylistContentProvider, [](TClassInfoBuilder<TUntitledPlaylistContentProvider>& b) {
    b.Implements<IUntitledPlaylistContentProvider>();
})

TUntitledPlaylistContentProvider::TUntitledPlaylistContentProvider(IInstanceData* iInstance)
    : TBasePlaylistContentProvider(iInstance)
{
}

QString TUntitledPlaylistContentProvider::GetShortCaption() const
{
    return Tr("(Untitled)");
}

bool TUntitledPlaylistContentProvider::Equals(IPlaylistContentProvider* iOther) const
{
    // Decided by interface alone: there is no name or path that could tell two untitled sources
    // apart.
    return Supports<IUntitledPlaylistContentProvider>(iOther);
}

void TUntitledPlaylistContentProvider::SaveContent(IPlaylist*, IPlaylist*, TPlaylistVersionInfo&)
{
    throw EMessage(Tr("Cannot save to Untitled"));
}

void TUntitledPlaylistContentProvider::GetCurrentContent(TRef<IPlaylist>& oContent, TPlaylistVersionInfo& oVersionInfo)
{
    oContent = NewPlaylist(Instance());
    oVersionInfo = {};
}

KV_DEFINE_CLASS(TFilePlaylistContentProvider, [](TClassInfoBuilder<TFilePlaylistContentProvider>& b) {
    b.Implements<IFilePlaylistContentProvider>();
})

TFilePlaylistContentProvider::TFilePlaylistContentProvider(IInstanceData* iInstance,
                                                           TRef<IPlaylistExporter> iExporter, QString iFilename)
    : TBasePlaylistContentProvider(iInstance), fExporter(std::move(iExporter)), fFilename(std::move(iFilename))
{
}

bool TFilePlaylistContentProvider::Equals(IPlaylistContentProvider* iOther) const
{
    TRef<IFilePlaylistContentProvider> other;
    // The interface test has to come first, since it fills other. The paths are compared as text,
    // so "a/b" and "a/./b" count as different sources.
    return Supports<IFilePlaylistContentProvider>(iOther, other) && other->GetFilename() == fFilename;
}

bool TFilePlaylistContentProvider::CanSaveContent() const
{
    return !fFilename.isEmpty() && fExporter;
}

void TFilePlaylistContentProvider::SaveContent(IPlaylist* iContent, IPlaylist*, TPlaylistVersionInfo&)
{
    // Checked before the exporter is used, because the constructor accepts a null one.
    if (!fExporter)
        throw EMessage(Tr("No exporter found for %1").arg(fFilename));
    fExporter->SavePlaylist(iContent, fFilename, nullptr);
}

void TFilePlaylistContentProvider::GetCurrentContent(TRef<IPlaylist>& oContent, TPlaylistVersionInfo& oVersionInfo)
{
    // Loading goes into a local playlist, so when LoadFromFile raises, the caller's oContent and
    // oVersionInfo keep their former values.
    const TRef<IPlaylist> content = NewPlaylist(Instance());
    content->LoadFromFile(fFilename);
    oContent = content;
    oVersionInfo = {};
}
