/*
 * Describes the database server module to the class system: the interface it implements, its class
 * ID and description, and the user and slot classes it provides; constructor and destructor add no
 * work of their own.
 */
#include "modules/DBServer/DBServerModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBServer/DBServerSlot.h"
#include "modules/DBServer/DBServerUser.h"

KV_DEFINE_CLASS(TDBServerModule, [](TClassInfoBuilder<TDBServerModule>& b) {
    b.Implements<IDBServerModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBServer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB Server")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDBServerUser>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDBServerSlot>(), 0));
})

TDBServerModule::TDBServerModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TDBServerModule::~TDBServerModule() = default;
