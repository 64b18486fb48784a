#pragma once

// The module of the outside schedulers: it provides the importers of their
// logs and the exporters of the library for them to the factory.

#include "Classes/Objects/Module.h"

#include <QList>

class TPlaylistImportProModule : public TModule
{
    KV_CLASS(TPlaylistImportProModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TPlaylistImportProModule() override = default;
};

// The classes the module provides, in the order it provides them.
QList<TClass> PlaylistImportProClasses();
