#pragma once

// TRecycleBinBrowserForm ("RecycleBinBrowser", "Recycle Bin"): the
// instance's recycle bin as a pane, newest first. The Time column shows the
// start time each item had when it was removed (its metadata in the bin;
// empty for an item without one); Title beside it, Artist and Duration
// hidden. Nothing is edited here: items are dragged or inserted out of it.
//
// GUI thread only.

#include "GUI/Browsers/BasePlaylistBrowserForm.h"

class TRecycleBinBrowserForm : public TBasePlaylistBrowserForm
{
    KV_CLASS(TRecycleBinBrowserForm, TBasePlaylistBrowserForm)

public:
    TRecycleBinBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                           IInstanceData* iInstance);
    TRecycleBinBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TRecycleBinBrowserForm() override;

    TBrowserImage GetImage() const override { return biRecycleBin; }
    QString ColumnConfigSection() const override { return QStringLiteral("RecycleBinBrowser"); }

    // The Time column's index in the tree.
    static int TimeColumn() { return int(colTime); }
    // The start time of entry iIndex of the bin as stored with it; -2 (no
    // time) for an entry without metadata.
    TDateTime GetStartTime(int iIndex) const;

protected:
    TTextPlaylistTreeViewOptions TreeOptions() const override;

private:
    void FormCreate();
};
