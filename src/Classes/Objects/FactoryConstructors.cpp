/*
 * Holds the throw that ConstructOrRaise reaches when a table entry is empty.
 */
#include "Classes/Objects/FactoryConstructors.h"

#include "Classes/Objects/FactoryIntf.h"

void RaiseMissingConstructor(const QString& iKind)
{
    throw EFactoryError(QStringLiteral("Cannot create %1: this program has no constructor for them").arg(iKind));
}
