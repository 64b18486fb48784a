#pragma once

// The mix editor screen object ("MixEditor", "Mix Editor"): the mix editor
// embedded in a window that, with "Follow playlist selection", loads what a
// playlist view selects: one selected item and the items after it (at most
// "ItemCount" of them, not beyond the playlist's end), or every selected item
// when none or several are selected. "Automatically zoom to first mix
// point" centres the editor on the first transition. Stored after the
// tool-window keys: "FollowSelection", "AutoZoom" (on/off, both on by
// default) and "ItemCount" (default 3, 0 to 100).
//
// The mix editor itself lives in a library above this one: it registers
// the way to make an embedded editor (SetEmbeddedMixEditorMaker), and only
// then the object's class is offered (ProvideMixEditorToolWindowClass).
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "GUI/MixEditorToolWindowTypes.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

#include <functional>
#include <memory>

class IFactory;
class IPlaylist;

inline constexpr int cMaxMixEditorItemCount = 100;

// What the window needs of an embedded mix editor (the mix editor form in
// its embedded mode: no border, no OK and Cancel).
class IEmbeddedMixEditor
{
public:
    virtual ~IEmbeddedMixEditor() = default;
    // The editor's widget, parented to the window by the maker.
    virtual QWidget* Widget() = 0;
    virtual void SetPlaylist(IPlaylist* iPlaylist) = 0;
    virtual void ZoomToFirstMixPoint() = 0;
};

using TEmbeddedMixEditorMaker =
    std::function<std::unique_ptr<IEmbeddedMixEditor>(QWidget* iParent, IInterface* iContext, IInstanceData* iInstance)>;

// Process-wide; an empty maker takes the editor away again.
void SetEmbeddedMixEditorMaker(TEmbeddedMixEditorMaker iMaker);
const TEmbeddedMixEditorMaker& EmbeddedMixEditorMaker();
// Offers the object's class on iFactory once a maker is registered; false
// (nothing offered) without one.
bool ProvideMixEditorToolWindowClass(IFactory* iFactory);

// The items the editor gets when the selection of iParent is iSelection:
// one selected item and up to iItemCount - 1 that follow it in iParent (the
// item objects themselves), else the whole selection. iParent is read under
// its lock.
TRef<IPlaylist> MixEditorItemsOfSelection(IInstanceData* iInstance, IPlaylist* iParent, IPlaylist* iSelection,
                                          int iItemCount);

class IMixEditorToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{5E1D7B39-C2A8-4F64-9B07-D84A63E1F2C5}")
public:
    virtual TMixEditorToolWindowOptions GetOptions() const = 0;
    virtual void SetOptions(TMixEditorToolWindowOptions iValue) = 0;
    virtual int GetItemCount() const = 0;
    virtual void SetItemCount(int iValue) = 0;

protected:
    ~IMixEditorToolWindow() override = default;
};

class TMixEditorToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IMixEditorToolWindow
{
    KV_CLASS(TMixEditorToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TMixEditorToolWindowConfigObject(IInstanceData* iInstance);

    TMixEditorToolWindowOptions GetOptions() const override;
    void SetOptions(TMixEditorToolWindowOptions iValue) override;
    int GetItemCount() const override;
    // Clamped to 0 to cMaxMixEditorItemCount.
    void SetItemCount(int iValue) override;

protected:
    ~TMixEditorToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    TMixEditorToolWindowOptions fOptions{metwoFollowSelection, metwoAutoZoom};
    int fItemCount = 3;
};

class TMixEditorToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TMixEditorToolWindowForm, TBaseToolWindowForm)

public:
    TMixEditorToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                             IInstanceData* iInstance);
    ~TMixEditorToolWindowForm() override;

    void ApplyConfig() override;
    void PlaylistItemsSelected(IPlaylist* iParent, IPlaylist* iSelection) override;

    // Null without a registered maker.
    IEmbeddedMixEditor* MixEditor() const { return fMixEditor.get(); }

private:
    std::unique_ptr<IEmbeddedMixEditor> fMixEditor;
    TMixEditorToolWindowOptions fOptions{metwoFollowSelection, metwoAutoZoom};
    int fItemCount = 3;
};
