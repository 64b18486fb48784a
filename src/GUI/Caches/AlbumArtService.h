#pragma once

// TAlbumArtService (IAlbumArtService): the album-art cache of the GUI, a
// SQLite file "AlbumArt.db" in the root folder. A picture beside the audio
// file wins (name.jpg, name.png, name.ext.jpg, name.ext.png, in that
// order) and needs no row; otherwise a row not older than the file gives
// the picture, else the file's tags are read and the result is stored.
// Rows not used for 30 days go when the service is made.
//
// Every call opens its own connection (SQLite's file locks govern
// concurrent calls), waits at most cCacheBusyTimeout for another
// connection's lock and binds every value. Failures are warnings in the
// system log, never the caller's.

#include "Classes/Objects/InstanceObject.h"
#include "GUI/CoreGUIModuleIntf.h"

class ISQLConnection;

// Milliseconds a cache statement waits for a lock held by another
// connection before the call gives up with a warning.
inline constexpr int cCacheBusyTimeout = 250;
// A picture (beside the file or from its tags) larger than this is none.
inline constexpr qint64 cMaxAlbumArtSize = 16 * 1024 * 1024;
inline constexpr int cAlbumArtLifetimeDays = 30;

class TAlbumArtService : public TInstanceObject, public virtual IAlbumArtService
{
    KV_CLASS(TAlbumArtService, TInstanceObject)

public:
    explicit TAlbumArtService(IInstanceData* iInstance);

    QString GetFilename() const { return fFilename; }
    bool ExtractArtwork(const QString& iFilename, QString& oMIMEType, QByteArray& oPicture) override;

protected:
    ~TAlbumArtService() override;
    void AfterConstruction() override;

private:
    TRef<ISQLConnection> Connect() const;

    const QString fFilename;
};
