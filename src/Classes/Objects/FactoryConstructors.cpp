#include "Classes/FactoryConstructors.h"

#include "Classes/FactoryIntf.h"

void RaiseMissingConstructor(const QString& iKind)
{
    throw EFactoryError(QStringLiteral("Cannot create %1: this program has no constructor for them").arg(iKind));
}
