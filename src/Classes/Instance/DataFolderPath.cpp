#include "Classes/DataFolderPath.h"

#include "Classes/InstanceDataIntf.h"
#include "Foundation/PathTools.h"

QString EncodeDataFolderPath(const IInstanceData* iInstance, const QString& iPath)
{
    return EncodeDataFolderPath(iInstance->GetRootFolder(), iPath);
}

QString DecodeDataFolderPath(const IInstanceData* iInstance, const QString& iPath)
{
    return DecodeDataFolderPath(iInstance->GetRootFolder(), iPath);
}
