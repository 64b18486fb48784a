#pragma once

// TBaseEditPlaylistItemPageForm: the base of the pages of the item
// properties dialog. The dialog hands a page the item it edits (a clone of
// the caller's item) with LoadItem, has it written back with SaveItem and
// takes it away with ReleaseItem; a page applies to an item when its
// SupportsItem says so. The base copies the item's persistent fields into
// the page's controls that carry a LinkToAttribute and back (in one update,
// so the changed fields raise the item's change bits); pages add what the
// links cannot express in DoLoadItem, DoSaveItem and DoReleaseItem,
// calling the inherited step first.
//
// A page learns the dialog's database context from its form context:
// "DBAccess" (an IDBAccess), "DBStation" and "DBFolder" (texts, as
// IDataWrapper<QString>); a missing value or one of another kind leaves the
// field empty. The dialog offers its PFL source control with
// SetSourceControl. A page holds references only between LoadItem and
// ReleaseItem; items and source control belong to the dialog.
//
// A page class declares its ID (ClassIDAttribute), caption
// (ClassDescriptionAttribute) and priority (ClassPriorityAttribute).
//
// GUI thread only.

#include "GUI/Windows/BaseInstanceForm.h"

#include <QChar>
#include <QString>

#include <functional>

class IDBAccess;
class QKeyEvent;
class IPlaylistItem;
class ISourceControl;

struct TEditPlaylistItemPageItemInfo
{
    // The clone the dialog edits.
    TRef<IPlaylistItem> Item;
    // The item as it was before editing.
    TRef<IPlaylistItem> OriginalItem;
    // The item's database connection; may be null.
    TRef<IDBAccess> DBAccess;
};

class TBaseEditPlaylistItemPageForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseEditPlaylistItemPageForm, TBaseInstanceForm)

public:
    using TGetSourceControlEvent = std::function<TRef<ISourceControl>()>;

    TBaseEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseEditPlaylistItemPageForm() override;

    // Releases the item before, then copies the record and DoLoadItem.
    void LoadItem(const TEditPlaylistItemPageItemInfo& iItemInfo);
    void SaveItem() { DoSaveItem(); }
    // Drops the item, the original, the source control and the record's
    // references, then DoReleaseItem.
    void ReleaseItem();

    // Whether the page applies to the item.
    virtual bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const = 0;
    virtual void SetSourceControl(ISourceControl* iValue);
    // Lets go of anything that holds the item's file open; nothing in the base.
    virtual void ReleaseFile() {}
    // The edited item's change bits, passed on by the dialog; nothing in the base.
    virtual void ItemChange(quint32 /*iDetails*/) {}
    // A typed character the dialog forwards; nothing in the base.
    virtual void KeyPressReceived(QChar /*iKey*/) {}
    // Puts the focus on the page's first control; nothing in the base.
    virtual void SetDefaultFocus() {}

    IPlaylistItem* Item() const { return fItem.Get(); }
    IPlaylistItem* OriginalItem() const { return fOriginalItem.Get(); }
    ISourceControl* SourceControl() const { return fSourceControl.Get(); }
    IDBAccess* DBAccess() const { return fDBAccess.Get(); }
    const QString& DBStation() const { return fDBStation; }
    const QString& DBFolder() const { return fDBFolder; }

    // The dialog asks it to attach a source control to the pages, or hands
    // one out (a page that needs PFL asks).
    void SetOnWantSourceControl(std::function<void()> iEvent) { fOnWantSourceControl = std::move(iEvent); }
    void SetOnGetPFLSourceControl(TGetSourceControlEvent iEvent) { fOnGetPFLSourceControl = std::move(iEvent); }

protected:
    // The linked controls from the item's fields, under its read lock.
    virtual void DoLoadItem();
    // The linked controls into the item's fields, in one update.
    virtual void DoSaveItem();
    // Nothing in the base; pages detach their editors.
    virtual void DoReleaseItem() {}

    // Return, Enter and Escape belong to the dialog (OK and Cancel): a page,
    // a dialog class of its own, would otherwise take them.
    void keyPressEvent(QKeyEvent* iEvent) override;

    // The record LoadItem was given (empty after ReleaseItem).
    const TEditPlaylistItemPageItemInfo& ItemInfo() const { return fItemInfo; }
    void WantSourceControl() const;
    bool HasWantSourceControl() const { return bool(fOnWantSourceControl); }
    TRef<ISourceControl> GetPFLSourceControl() const;

private:
    TRef<IDBAccess> fDBAccess;
    QString fDBStation;
    QString fDBFolder;
    TEditPlaylistItemPageItemInfo fItemInfo;
    TRef<IPlaylistItem> fItem;
    TRef<IPlaylistItem> fOriginalItem;
    std::function<void()> fOnWantSourceControl;
    TGetSourceControlEvent fOnGetPFLSourceControl;
    TRef<ISourceControl> fSourceControl;
};
