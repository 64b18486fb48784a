#pragma once

// The "$DATAFOLDER\" form of paths (Foundation/PathTools.h) for the
// instance's root folder.

#include <QString>

class IInstanceData;

QString EncodeDataFolderPath(const IInstanceData* iInstance, const QString& iPath);
QString DecodeDataFolderPath(const IInstanceData* iInstance, const QString& iPath);
