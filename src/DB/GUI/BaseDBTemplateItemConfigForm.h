#pragma once

// What the editor of one hour-template item ("Edit Template Item") gives
// the page of a kind. The dialog itself belongs to the database windows and
// is not built yet; a kind's page is written against this contract: the
// dialog reads the edit context "DBTemplateData", builds its common pages,
// then lets the page build its own controls (PageCreate); after loading the
// common fields of the item it calls PageLoad, after saving them PageSave.
// The dialog picks the page for an item by the interface the page supports.

#include "DB/DBAccessIntf.h"
#include "DB/DBTypes.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QStringList>

class IDBTemplateItem;

// The name under which the dialog's edit context holds TEditDBTemplateData.
inline const QString cEditDBTemplateDataContext = QStringLiteral("DBTemplateData");

// The template being edited: its library, station and the lists the
// editor's choices come from.
struct TEditDBTemplateData
{
    TRef<IDBAccess> Database;
    QString Station;
    TDBFolderInfoArray Folders;
    TDBSubPlaylistInfoArray SubPlaylists;
    // The column of the template view that was clicked to open the editor.
    int ClickedColumn = -1;
    QStringList HourTemplateNames;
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
