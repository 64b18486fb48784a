#pragma once

// A playlist file format whose files are never read: loading one gives a
// playlist of a single dummy item (made by the instance's factory) titled
// with the file's path, so a test sees which file a playlist was loaded
// from. The class keeps the item lookup the last load was given.

#include "Classes/Fakes/FakeFactoryClass.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QString>
#include <QStringList>

class TFakePlaylistImporterClass final : public TFakeFactoryClass, public TFakeFileStorageClassMixin
{
public:
    TFakePlaylistImporterClass(QString iClassID, QStringList iExtensions);

    TRef<IStrings> GetExtensions() const override;
    bool SupportsExtension(const QString& iExtension) const override;

    IItemLookup* LastLookup() const { return fLastLookup; }
    void SetLastLookup(IItemLookup* iLookup) { fLastLookup = iLookup; }

private:
    ~TFakePlaylistImporterClass() override = default;

    QStringList fExtensions;
    IItemLookup* fLastLookup = nullptr;
};
