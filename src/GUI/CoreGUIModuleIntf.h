#pragma once

// The services of the core GUI module: the peak-data cache of waveforms,
// the album-art lookup, the skin manager and the colours of the item
// types. Found through the instance's module list
// (IModuleList::Find<ICoreGUIModule>); without the module there are none.
// The services exist from the module's Initialize to its Finalize.

#include "Classes/Objects/Module.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Interface.h"
#include "GUI/PeakDataServiceIntf.h"
#include "GUI/Skins/SkinManagerIntf.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

// One colour per TPlaylistItemType (clNone: the item type has none).
using TPlaylistItemTypeColorArray = std::array<TColor, 32>;

class IAlbumArtService : public virtual IInterface
{
    KV_INTERFACE_ID("{B94A0E67-2F13-4C8D-A571-3E9D6F80C2B4}")
public:
    // True when a picture was found for the file.
    virtual bool ExtractArtwork(const QString& iFilename, QString& oMIMEType, QByteArray& oPicture) = 0;

protected:
    ~IAlbumArtService() override = default;
};

class ICoreGUIModule : public virtual IModule
{
    KV_INTERFACE_ID("{2D7C5B19-8E40-4F6A-93B1-C0E4A7F5D268}")
public:
    // Null when the module keeps none.
    virtual TRef<IPeakDataService> GetPeakDataService() const = 0;
    virtual TRef<IAlbumArtService> GetAlbumArtService() const = 0;
    virtual TRef<ISkinManager> GetSkinManager() const = 0;
    // A copy, read under the module's lock.
    virtual TPlaylistItemTypeColorArray GetItemTypeColors() const = 0;
    // Replaces the colours when any differs; the module's change message
    // then carries change bit 2.
    virtual void SetItemTypeColors(const TPlaylistItemTypeColorArray& iColors) = 0;

protected:
    ~ICoreGUIModule() override = default;
};
