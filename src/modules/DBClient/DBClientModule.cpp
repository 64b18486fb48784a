/*
 * Registers the client module under the class ID "DBClient" and declares that it provides
 * TDBClientDatabase, which is how the factory reaches that connection class; the constructor and
 * destructor add nothing.
 */
#include "modules/DBClient/DBClientModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBClient/DBClientDatabase.h"

KV_DEFINE_CLASS(TDBClientModule, [](TClassInfoBuilder<TDBClientModule>& b) {
    b.Implements<IDBClientModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBClient")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB Client")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDBClientDatabase>(), 0));
})

TDBClientModule::TDBClientModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TDBClientModule::~TDBClientModule() = default;
