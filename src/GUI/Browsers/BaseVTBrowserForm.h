#pragma once

// TBaseVTBrowserForm: a browser pane that shows a tree (fVirtualTree, set
// by the descendant). The column layout a preset brought (widths, order,
// sort column and direction; BrowserColumnSettings.h) is applied to the
// tree's header with ApplyXMLColumnSettings and saved back with the pane.
// Browser commands: FOCUS focuses the tree, the four CURSOR commands send
// it the arrow key, TOGGLE SELECT toggles the focused row's selection.
//
// GUI thread only.

#include "GUI/Browsers/BaseBrowserForm.h"
#include "GUI/Browsers/BrowserColumnSettings.h"

class QTreeView;
class QVBoxLayout;

class TBaseVTBrowserForm : public TBaseBrowserForm
{
    KV_CLASS(TBaseVTBrowserForm, TBaseBrowserForm)

public:
    TBaseVTBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext, IInstanceData* iInstance);
    TBaseVTBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseVTBrowserForm() override;

    QTreeView* VirtualTree() const { return fVirtualTree; }
    const TBrowserColumnSettings& XMLColumnSettings() const { return fXMLColumns; }

    void ExecuteBrowserCommand(TBrowserCommand iCommand) override;
    // The base's element with the header's column layout.
    TRef<ISXMLNode> SaveAsXML(ISXMLDocument* iDocument) override;

protected:
    // Where descendants put their tree.
    QVBoxLayout* TreePanel() const { return fTreePanel; }
    void SetVirtualTree(QTreeView* iTree) { fVirtualTree = iTree; }
    // Nothing when the preset brought no widths.
    void ApplyXMLColumnSettings();
    // From the skin section "Browser": BackgroundColor, the font and
    // NodeHeight (default: the font's height plus 7 pixels).
    void LoadSkin() override;

private:
    void FormCreate();

    QTreeView* fVirtualTree = nullptr;
    QVBoxLayout* fTreePanel = nullptr;
    TBrowserColumnSettings fXMLColumns;
};
