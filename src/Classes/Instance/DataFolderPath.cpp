/*
 * Forwards to the functions of the same name that take the root folder as text; iInstance must not
 * be null.
 */
#include "Classes/Instance/DataFolderPath.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/PathTools.h"

QString EncodeDataFolderPath(const IInstanceData* iInstance, const QString& iPath)
{
    return EncodeDataFolderPath(iInstance->GetRootFolder(), iPath);
}

QString DecodeDataFolderPath(const IInstanceData* iInstance, const QString& iPath)
{
    return DecodeDataFolderPath(iInstance->GetRootFolder(), iPath);
}
