#pragma once

// TOldBrowserHostForm: the browser host that shows its panes as tabs (they
// scroll when they do not fit); the tabs' context menu holds "Rename".
//
// GUI thread only.

#include "GUI/Browsers/BaseBrowserHostForm.h"

class QTabWidget;

class TOldBrowserHostForm : public TBaseBrowserHostForm
{
    KV_CLASS(TOldBrowserHostForm, TBaseBrowserHostForm)

public:
    TOldBrowserHostForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TOldBrowserHostForm() override;

    QTabWidget* PageControl() const { return fPageControl; }

    void UpdateCaption(int iIndex) override;
    int GetIndex() const override;
    void SetIndex(int iIndex) override;
    void AddBrowser(TBaseBrowserForm* iForm) override;
    void DeleteBrowser(int iIndex) override;

private:
    QTabWidget* fPageControl = nullptr;
};
