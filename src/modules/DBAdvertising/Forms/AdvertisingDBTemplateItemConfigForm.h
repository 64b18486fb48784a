#pragma once

// TAdvertisingDBTemplateItemConfigForm: the template item editor for the
// advertising kind. Beside the common pages it has the group "Block" on the
// General page, whose "Block:" list names the station's 128 advertising
// blocks; the chosen one is the block the generator puts at the entry's
// place. The list and the selection come from the page model
// (TAdvertisingDBTemplateItemConfigPage).

#include "DB/GUI/Forms/Templates/DBTemplateItemConfigForm.h"
#include "modules/DBAdvertising/AdvertisingDBTemplateItem.h"

class QComboBox;
class QGroupBox;

class TAdvertisingDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TAdvertisingDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TAdvertisingDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAdvertisingDBTemplateItemConfigForm() override;

    QGroupBox* BlockGroup() const { return gbBlock; }
    QComboBox* BlockBox() const { return cbBlock; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TRef<TAdvertisingDBTemplateItemConfigPage> fPage;
    QGroupBox* gbBlock = nullptr;
    QComboBox* cbBlock = nullptr;
};

// Enters the form into the window class registry, once (the template
// editors pick it for advertising items from there).
void RegisterAdvertisingDBTemplateItemConfigForm();
