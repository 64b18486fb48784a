#pragma once

// What the editor of one hour-template item ("Edit Template Item",
// DB/GUI/Forms/Templates/DBTemplateItemConfigForms.h) gives the page of a
// kind that lives outside the database windows (the advertising module's):
// the dialog reads the edit context "DBTemplateData", builds its common
// pages, then lets the page build its own controls (PageCreate); after
// loading the common fields of the item it calls PageLoad, after saving
// them PageSave. The kinds of the database windows derive their dialogs
// from the base dialog instead.

#include "DB/DBAccessIntf.h"
#include "DB/DBTypes.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class IDBTemplateItem;
class TDBFolderTreeNode;

// The name under which the dialog's edit context holds TEditDBTemplateData.
inline const QString cEditDBTemplateDataContext = QStringLiteral("DBTemplateData");

// The template being edited: its library, station and the lists the
// editor's choices come from.
struct TEditDBTemplateData
{
    TRef<IDBAccess> Database;
    QString Station;
    TDBFolderInfoArray Folders;
    // The folders as a tree with "unsorted", shared with the template view.
    std::shared_ptr<const TDBFolderTreeNode> FolderTree;
    TDBSubPlaylistInfoArray SubPlaylists;
    // The column of the template view that was clicked to open the editor
    // (TDBTemplateTreeViewColumn; colNumber when none was).
    int ClickedColumn = 0;
    // (ID, name) of every hour template of the library.
    QList<QPair<QString, QString>> HourTemplateNames;
};

// The context value that carries the record.
class IEditDBTemplateDataValue : public virtual IInterface
{
    KV_INTERFACE_ID("{6C1F0A8E-95D2-4B37-8E4A-2D7B19C5E0F3}")
public:
    virtual const TEditDBTemplateData& Data() const = 0;
    virtual void SetData(const TEditDBTemplateData& iData) = 0;

protected:
    ~IEditDBTemplateDataValue() override = default;
};

class TEditDBTemplateDataValue final : public TRefCounted, public IEditDBTemplateDataValue
{
public:
    explicit TEditDBTemplateDataValue(TEditDBTemplateData iData) : fData(std::move(iData)) {}
    const TEditDBTemplateData& Data() const override { return fData; }
    void SetData(const TEditDBTemplateData& iData) override { fData = iData; }

private:
    ~TEditDBTemplateDataValue() override = default;
    TEditDBTemplateData fData;
};

// A kind's page inside the editor (the design's TBaseDBTemplateItemConfigForm
// descendants): the model behind its controls.
class IDBTemplateItemConfigPage : public virtual IInterface
{
    KV_INTERFACE_ID("{3A7E9C15-B2D8-4F64-A0C3-9E1B5D7F2A86}")
public:
    virtual void PageCreate(const TEditDBTemplateData& iData) = 0;
    virtual void PageLoad(IDBTemplateItem* iItem) = 0;
    virtual void PageSave(IDBTemplateItem* iItem) = 0;

protected:
    ~IDBTemplateItemConfigPage() override = default;
};
