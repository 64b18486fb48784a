#pragma once

// The services of the core GUI module that other parts of the program use
// without depending on the GUI: the peak-data cache of waveforms and the
// album-art lookup. Both are found through the instance's module list
// (IModuleList::Find<ICoreGUIModule>); without the module there are none.

#include "Classes/Objects/Module.h"
#include "Foundation/Interface.h"
#include "GUI/PeakDataServiceIntf.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

protected:
    ~ICoreGUIModule() override = default;
};
