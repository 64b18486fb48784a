#pragma once

// TDHDControlAPIRemoteConfigForm ("Configure DHD Remote Control"): the
// Control API remote's URL and token, and the fader counts of the four
// virtual mixers, which "Retrieve" reads from the console's core data
// (fetched once over HTTP and kept until the URL changes). A failing fetch
// shows its error and caches nothing.
//
// GUI objects: create and use them on the GUI thread.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "modules/DHD/DHDConfigRecords.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <functional>

class IPersistentObject;

// The REST document of a Control API URL: ws becomes http, wss https (no
// scheme: http), then "api/rest" below the path and "token=" with the
// token form-encoded.
QString DHDCoreDataURL(const QString& iURL, const QString& iToken);
// The fader counts of mixers 1 to 4: for each fader key f of mixer m
// (0..3) under audio/mixers, at least f + 1.
std::array<qint32, cDHDControlAPIMixerCount> DHDCoreDataFaderCounts(const IPersistentObject* iCoreData);
// "0xNNNN=<name>" for every logic under control/logics.
QStringList DHDCoreDataLogicDescriptions(const IPersistentObject* iCoreData);

class TDHDControlAPIRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TDHDControlAPIRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TDHDControlAPIRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDHDControlAPIRemoteConfigForm() override;

    std::function<void(const QString& iText)> ShowMessage;

    QLineEdit* URLEdit() const { return fURL; }
    QLineEdit* TokenEdit() const { return fToken; }
    QSpinBox* FaderCountEdit(int iMixer) const { return fFaderCounts[std::size_t(iMixer)]; }
    QPushButton* RetrieveButton() const { return fRetrieve; }
    // The console's core data; raises the request's or the reply's error.
    TRef<IPersistentObject> CoreData();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void Retrieve();

    QLineEdit* fURL = nullptr;
    QLineEdit* fToken = nullptr;
    std::array<QSpinBox*, cDHDControlAPIMixerCount> fFaderCounts{};
    QPushButton* fRetrieve = nullptr;
    TDHDControlAPIRemoteConfigData fConfigData;
    TRef<IPersistentObject> fCoreData;
    QString fCoreDataURL;
};
