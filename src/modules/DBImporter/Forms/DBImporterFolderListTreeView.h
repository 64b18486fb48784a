#pragma once

// The watched folders of the folder page: the enabled box and each folder's
// path in the first column, then the column "Folder".

#include "GUI/Controls/BaseListTreeView.h"

class TDBImporterFolderListTreeView : public TConfigObjectListTreeView
{
public:
    TDBImporterFolderListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
};
