#pragma once

// The settings dialog of a database server client connection: the common
// connection page with the server's address and the quality of audio the
// client asks for per purpose. The page's back end and token client talk
// to the server of the edited fields (credentials in the Authorization
// header only), so "Test Login", the database ID, stations and storages
// are fetched before anything is saved. GUI thread only.

#include "DB/DBServerTypes.h"
#include "DB/GUI/Forms/BaseDBConfigForm.h"

class QCheckBox;
class TComboListBoxEditLink;

class TDBClientDatabaseConfigForm : public TBaseDBConfigForm
{
    KV_CLASS(TDBClientDatabaseConfigForm, TBaseDBConfigForm)

public:
    TDBClientDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBClientDatabaseConfigForm() override;

    // Scheme, host, port and path of the edited fields.
    QString GetServerURLFromSettings() const;
    // The mapping as edited.
    const TAudioQualityMapping& QualityMapping() const { return fQualityMapping; }

    // Opens the quality editor of a row (column 1 only).
    void StartEdit(int iRow, int iColumn);
    // Ends an open cell edit, keeping its value.
    void EndEdit();
    TComboListBoxEditLink* EditLink() const { return fEditLink.Get(); }

    QLineEdit* HostEdit() const { return edHost; }
    QLineEdit* PortEdit() const { return edPort; }
    QLineEdit* PathEdit() const { return edPath; }
    QCheckBox* UseSSLCheck() const { return cbUseSSL; }
    QTreeWidget* QualityList() const { return vstQualityMapping; }
    QWidget* TranscodingPage() const { return tsTranscoding; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    TRef<IDBBackend> CreateBackendFromSettings() override;
    TRef<IDBAuthClient> CreateAuthClientFromSettings() override;

private:
    void ShowQualityRows();
    void CellTextChanged(QTreeWidgetItem* iItem, int iColumn);

    TAudioQualityMapping fQualityMapping;
    QStringList fQualityCaptions;
    TRef<TComboListBoxEditLink> fEditLink;
    bool fFilling = false;

    QLineEdit* edHost = nullptr;
    QLineEdit* edPort = nullptr;
    QLineEdit* edPath = nullptr;
    QCheckBox* cbUseSSL = nullptr;
    QWidget* tsTranscoding = nullptr;
    QTreeWidget* vstQualityMapping = nullptr;
};
