/*
 * Fits the general list page to watched folders: the class attributes choose the tree view and the
 * interface of the objects that can be added, and the constructor supplies the context and the
 * column. Both the column function and the tree view take the text of a row from the folder object
 * itself.
 */
#include "modules/DBImporter/Forms/EditDBImporterFolders.h"

#include "GUI/Windows/FormContext.h"
#include "modules/DBImporter/DBImporterInterfaces.h"
#include "modules/DBImporter/Forms/DBImporterFolderListTreeView.h"

#include <QCoreApplication>
#include <QHeaderView>

KV_DEFINE_CLASS(TEditDBImporterFoldersForm, [](TClassInfoBuilder<TEditDBImporterFoldersForm>& b) {
    b.Attribute(TreeViewClassAttribute(&NewListTreeView<TDBImporterFolderListTreeView>));
    b.Attribute(AddClassesGUIDAttribute(IDBImporterFolder::InterfaceID()));
})

namespace {

// The caller's context values with the access under "DBAccess".
TRef<IInterface> ContextWithAccess(IInterface* iContext, IDBAccess* iDBAccess)
{
    // Works on a copy, so the caller's own context does not gain the "DBAccess" value.
    const TRef<TFormContext> context = TFormContext::CopyOf(iContext);
    context->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(iDBAccess));
    return context;
}

} // namespace

TDBImporterFolderListTreeView::TDBImporterFolderListTreeView(QWidget* iOwner, IInstanceData* iInstance,
                                                             IInterface* iContext)
    : TConfigObjectListTreeView(iOwner, iInstance, iContext)
{
}

QString TDBImporterFolderListTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    const QString text = TConfigObjectListTreeView::GetCellText(iNode, iColumn);
    if (iColumn != 0)
        return text;
    // An item that is no importer folder keeps the text of the base class.
    if (const TRef<IDBImporterFolder> folder = Query<IDBImporterFolder>(iNode.Item.Get()))
        return folder->GetFolder();
    return text;
}

// The extended context is built within the base class call because the base constructor already
// receives it, before fDBAccess is set.
TEditDBImporterFoldersForm::TEditDBImporterFoldersForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iOwner, iInstance, ContextWithAccess(iContext, iDBAccess).Get())
    , fDBAccess(iDBAccess)
{
    SetColumns({{QCoreApplication::translate("Kestrova", "Folder"), 0}},
               [](IInterface* iObject) {
                   // An object of another kind gives an empty cell.
                   const TRef<IDBImporterFolder> folder = Query<IDBImporterFolder>(iObject);
                   return QStringList{folder ? folder->GetFolder() : QString()};
               });
}

TEditDBImporterFoldersForm::~TEditDBImporterFoldersForm() = default;
