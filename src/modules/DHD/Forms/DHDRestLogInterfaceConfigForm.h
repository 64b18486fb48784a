#pragma once

// TDHDRestLogInterfaceConfigForm: the DHD REST log output's dialog: the
// console connection ("General"), the 500 label templates ("Labels", the
// template edited in place) and the album-art upload ("Album Art").
//
// GUI objects: create and use them on the GUI thread.

#include "logging/Forms/LogInterfaceConfigForms.h"
#include "modules/DHD/DHDConfigRecords.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>

class TDHDRestLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TDHDRestLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TDHDRestLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDHDRestLogInterfaceConfigForm() override;

    // The "..." of the default file: a file name, empty on cancel.
    std::function<QString(const QString& iCurrent)> AskForFile;

    QLineEdit* HostEdit() const { return fHost; }
    QSpinBox* PortEdit() const { return fPort; }
    QLineEdit* TokenEdit() const { return fToken; }
    QCheckBox* UseSSLCheck() const { return fUseSSL; }
    QTableWidget* LabelGrid() const { return fLabels; }
    QCheckBox* AlbumArtCheck() const { return fAlbumArt; }
    QSpinBox* AlbumArtObjectEdit() const { return fAlbumArtObject; }
    QSpinBox* AlbumArtSizeEdit() const { return fAlbumArtSize; }
    QLineEdit* DefaultFileEdit() const { return fDefaultFile; }
    void BrowseDefaultFile();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fHost = nullptr;
    QSpinBox* fPort = nullptr;
    QLineEdit* fToken = nullptr;
    QCheckBox* fUseSSL = nullptr;
    QTableWidget* fLabels = nullptr;
    QCheckBox* fAlbumArt = nullptr;
    QSpinBox* fAlbumArtObject = nullptr;
    QSpinBox* fAlbumArtSize = nullptr;
    QLineEdit* fDefaultFile = nullptr;
};
