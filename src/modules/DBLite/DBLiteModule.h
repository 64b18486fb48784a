#pragma once

// The two modules that bring the program's own library database into an
// instance. "DBLite" is the local mode: the stand-alone database window
// (run mode "db"), the pre-listening routing node of that window and the
// script plug-in that gives scripts the configured libraries and the
// clone. "DBPro" is the SQL mode: it hands the configured ODBC driver to
// the SQL Server connections. The library classes and their forms are
// listed with the factory and the form registry by the core and database
// forms modules, which every instance loads.

#include "Classes/Objects/Module.h"
#include "DB/DBLiteModuleIntf.h"

class IPlaybackAudioRouting;

class TDBLiteModule : public TModule, public virtual IDBLiteModule
{
    KV_CLASS(TDBLiteModule, TModule)

public:
    using TModule::TModule;

    void Initialize() override;
    void Finalize() override;

    static inline const QString cRoutingNodeID = QStringLiteral("KestrovaDB");

protected:
    ~TDBLiteModule() override = default;
};

class TDBProModule : public TModule
{
    KV_CLASS(TDBProModule, TModule)

public:
    using TModule::TModule;

    void Initialize() override;

protected:
    ~TDBProModule() override = default;
};

// The database window's pre-listening node, which plays where the
// instance's pre-listening does while it has no device of its own.
void AddDBLiteRoutingNodes(IPlaybackAudioRouting& ioRouting);

// The ODBC driver SQL Server connections use when "ODBCDriver" is empty.
inline const QString cDefaultMSSQLODBCDriver = QStringLiteral("FreeTDS");
