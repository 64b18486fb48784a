#pragma once

// TCommentViewerBrowserForm ("CommentViewerBrowser", "Comment Viewer"): a
// read-only text box that shows the comment of the first item dropped on
// it (from a playlist, a pane, the database or a file). Its font and
// background come from the skin section "CommentViewerBrowser" where the
// skin has them.
//
// GUI thread only.

#include "GUI/Browsers/BaseBrowserForm.h"
#include "GUI/Tools/PlaylistDropTarget.h"

class QPlainTextEdit;

class TCommentViewerBrowserForm : public TBaseBrowserForm
{
    KV_CLASS(TCommentViewerBrowserForm, TBaseBrowserForm)

public:
    TCommentViewerBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                              IInstanceData* iInstance);
    TCommentViewerBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TCommentViewerBrowserForm() override;

    TBrowserImage GetImage() const override { return biFile; }
    // The first item's comment; an empty drop changes nothing.
    void HandleDrop(const TPlaylistDropInfo& iInfo);
    QPlainTextEdit* Memo() const { return memComment; }
    TPlaylistDropTarget* DropTarget() const { return fDropTarget; }

protected:
    void LoadSkin() override;
    void RestorePosition() override;

private:
    void FormCreate();

    QPlainTextEdit* memComment = nullptr;
    TPlaylistDropTarget* fDropTarget = nullptr;
};
