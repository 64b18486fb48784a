/*
 * Feeds captions, widths and a path to the base list view, whose Reload fetches the rows. The base
 * asks back through CellText for what a cell shows and through CompareRows for the order of two
 * rows. TStorageColumn links captions, widths and both overrides, so its order must match the
 * caption list.
 */
#include "DB/GUI/Forms/TreeViews/DBStorageTreeView.h"

#include "Foundation/PersistentStorage.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

enum TStorageColumn { scID, scName, scDefaultLocation, scItems };

qint64 ItemCount(IPersistentObject* iObject)
{
    return iObject ? iObject->FindInteger(QStringLiteral("ItemCount"), 0) : 0;
}

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TDBStorageTreeView::TDBStorageTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess,
                                       const QString& iStation)
    : TDBQueryTreeView(iOwner, iInstance, iDBAccess, iStation)
{
    // The captions create the header sections, and a section that does not exist yet cannot be
    // sized.
    SetColumns({Tr("ID"), Tr("Name"), Tr("Default Location"), Tr("Items")});
    header()->setStretchLastSection(false);
    header()->resizeSection(scID, 50);
    header()->resizeSection(scDefaultLocation, 200);
    header()->resizeSection(scItems, 80);
    header()->setSectionResizeMode(scName, QHeaderView::Stretch);
    header()->setSortIndicatorShown(true);
    // Starts the request, so it stays last, when columns and widths are set.
    SetURL(QStringLiteral("/storages"));
}

QString TDBStorageTreeView::CellText(IPersistentObject* iObject, int iColumn) const
{
    if (!iObject)
        return {};
    // Members are read by fixed names: the captions are translated, and "Default Location" is not
    // "DefaultLocation".
    switch (iColumn) {
    case scID:
        return iObject->FindString(QStringLiteral("ID"), QString());
    case scName:
        return iObject->FindString(QStringLiteral("Name"), QString());
    case scDefaultLocation:
        return iObject->FindString(QStringLiteral("DefaultLocation"), QString());
    case scItems:
        return QString::number(ItemCount(iObject));
    default:
        return {};
    }
}

int TDBStorageTreeView::CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const
{
    if (iColumn == scItems) {
        const qint64 a = ItemCount(iA);
        const qint64 b = ItemCount(iB);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return TDBQueryTreeView::CompareRows(iA, iB, iColumn);
}
