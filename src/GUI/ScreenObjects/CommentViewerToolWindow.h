#pragma once

// TCommentViewerToolWindowForm: the comment viewer screen object, a
// read-and-scroll text box. An item dropped on it (from a playlist, the
// database or a file) shows the first dropped item's comment. Commands
// after its remote ID, words compared with case:
//   TEXT <text>   the text as it stands; exactly two double quotes clear it
//   LOAD <file>   the lines of a text file (UTF-8, or UTF-16 by its mark)
// Anything else is ignored. LOAD's file is named as every command file is
// (CommandFilePath); a remote from outside has had it checked by the
// command policy, which only lets files inside the allowed folders
// through. Files above 1 MiB are refused, and a file that cannot be read
// raises before the text is touched.
//
// GUI thread only.

#include "GUI/Tools/PlaylistDropTarget.h"
#include "GUI/Windows/BaseToolWindowForm.h"

class QPlainTextEdit;

// The largest file LOAD reads.
inline constexpr qint64 cMaxCommentFileSize = 1024 * 1024;

class TCommentViewerToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TCommentViewerToolWindowForm, TBaseToolWindowForm)

public:
    TCommentViewerToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                 IInstanceData* iInstance);
    ~TCommentViewerToolWindowForm() override;

    void ApplyConfig() override;
    // 200 pixels.
    int GetPreferredHeight() const override;

    // What a drop does: the first item's comment, nothing for no items.
    void HandleDrop(const TPlaylistDropInfo& iInfo);

    QPlainTextEdit* Memo() const { return memComment; }
    TPlaylistDropTarget* DropTarget() const { return fDropTarget; }

protected:
    void DoExecuteCommand(const QString& iCommand) override;
    void RestorePosition() override;

private:
    QPlainTextEdit* memComment = nullptr;
    TPlaylistDropTarget* fDropTarget = nullptr;
};
