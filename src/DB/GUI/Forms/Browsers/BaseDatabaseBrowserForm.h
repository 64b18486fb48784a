#pragma once

// TBaseDatabaseBrowserForm: a pane whose tree is the database tree of all
// databases of the instance. Enter on a selection and a double click on an
// item node insert the selection (ipAuto); Reload makes the databases
// deliver the level of the focused node anew.
//
// GUI thread only.

#include "GUI/Browsers/BaseVTBrowserForm.h"

class TDatabaseTreeView;

class TBaseDatabaseBrowserForm : public TBaseVTBrowserForm
{
    KV_CLASS(TBaseDatabaseBrowserForm, TBaseVTBrowserForm)

public:
    TBaseDatabaseBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                             IInstanceData* iInstance);
    TBaseDatabaseBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDatabaseBrowserForm() override;

    TDatabaseTreeView* TreeView() const { return fTreeView; }
    TBrowserImage GetImage() const override { return biDatabase; }
    TRef<IPlaylist> GetSelection() override;
    // Collapses and expands the focused node's parent again.
    void Reload() override;

private:
    void FormCreate();

    TDatabaseTreeView* fTreeView = nullptr;
};
