#pragma once

// TRemotesConfigPageForm: the page "Remote Control" (also at run time) over
// the remote controller's own list of remotes; SaveConfig writes it as the
// numbered "Remote" sections of category "remote".

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class IConfigObjectList;

class TRemotesConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TRemotesConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TRemotesConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TRemotesConfigPageForm() override;

    void SaveConfig() override;

private:
    TRef<IConfigObjectList> fRemotes;
};
