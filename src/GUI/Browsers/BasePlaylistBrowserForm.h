#pragma once

// TBasePlaylistBrowserForm: a pane that shows the items of a playlist
// (fPlaylist, set by the descendant before the tree is made) in the text
// playlist view, whose column layout is kept under the class's column
// section. The selection is a clone of the selected items; a double click
// inserts it (ipAuto). The pane follows the playlist's changes.
//
// GUI thread only.

#include "DB/GUI/TreeViews/TextPlaylistTreeViewTypes.h"
#include "GUI/Browsers/BaseVTBrowserForm.h"

class TTextPlaylistTreeView;

class TBasePlaylistBrowserForm : public TBaseVTBrowserForm
{
    KV_CLASS(TBasePlaylistBrowserForm, TBaseVTBrowserForm)

public:
    TBasePlaylistBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                             IInstanceData* iInstance);
    TBasePlaylistBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TBasePlaylistBrowserForm() override;

    TTextPlaylistTreeView* TreeView() const { return fTreeView; }
    IPlaylist* Playlist() const { return fPlaylist.Get(); }

    TRef<IPlaylist> GetSelection() override;
    // The section of the tree's column layout; empty in the base.
    virtual QString ColumnConfigSection() const { return {}; }

protected:
    // Makes the tree on iPlaylist: descendants call it at the end of their
    // constructor (the class's column section is known only then).
    void CreateTree(IPlaylist* iPlaylist);
    // Shows another playlist.
    void SetPlaylist(IPlaylist* iPlaylist);
    // The tree's options: drag source, sorting, item editing (on the popup
    // menu), item colours as background.
    virtual TTextPlaylistTreeViewOptions TreeOptions() const;
    // After every refill of the tree; nothing in the base.
    virtual void TreeRefreshed() {}
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void RefreshTree();

    TRef<IPlaylist> fPlaylist;
    TMessageType fChangeMessage = MSG_NONE;
    TTextPlaylistTreeView* fTreeView = nullptr;
};
