/*
 * Compares the script interface tables with the C++ headers they describe by reading those headers
 * as text. ReadDeclaration picks the bases, GUID and pure virtual methods out of a header with
 * regular expressions, and HeaderName gives the matching name for a table row. AllTables gathers
 * the tables of the bound units and feeds all the tests, so a unit left out of its list is not
 * checked. The last test keeps the books: a listed interface is either bound by a table or named
 * as pending, never both.
 */
#include "scripting/ScriptInterfaceTable.h"

#include "Foundation/FileTools.h"
#include "Remotes/Bindings/CoreRemoteInterfacesBinding.h"
#include "Remotes/Bindings/RESTInterfacesBinding.h"
#include "Remotes/Bindings/TCPRemoteInterfacesBinding.h"
#include "modules/Axia/Bindings/AxiaInterfacesBinding.h"
#include "modules/Nexus/Bindings/NexusInterfacesBinding.h"
#include "modules/BassAudio/Bindings/BassInterfacesBinding.h"
#include "modules/LWCP/Bindings/LWCPInterfacesBinding.h"
#include "modules/StreamMonitor/Bindings/StreamMonitorInterfacesBinding.h"
#include "modules/WheatNet/Bindings/WheatstoneInterfacesBinding.h"
#include "scripting/bindings/DBInterfacesBinding.h"
#include "scripting/bindings/ExportInterfacesBinding.h"
#include "scripting/bindings/KestrovaInterfacesBinding.h"
#include "scripting/bindings/PendingScriptInterfaces.h"
#include "scripting/bindings/PersistentStorageInterfaceBinding.h"
#include "scripting/bindings/SimpleSQLInterfaceBinding.h"
#include "scripting/bindings/SimpleXMLInterfaceBinding.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// What ReadDeclaration found in a header. Empty Bases means that the declaration was not found.
struct TCppInterface
{
    // Bare names without the access word: "public IInterface" is kept as "IInterface".
    QStringList Bases;
    QString Guid;
    QStringList Methods;  // the pure virtual methods, in declaration order
};

// The declaration of iName in the header: its parent, GUID and methods.
TCppInterface ReadDeclaration(const QString& iHeader, const QString& iName)
{
    // The path starts at the test data folder and leads to the source tree, so the test needs the
    // sources at run time and not just the built program.
    const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KESTROVA_TEST_DATA_DIR "/../../src/") + iHeader));
    // The colon after the name is required, so a forward declaration such as "class IPlaylist;" is
    // passed over, and so is a longer name that merely starts with iName. The capture is the base
    // list up to the opening brace.
    const QRegularExpression head(QStringLiteral("class %1\\s*:\\s*([^{;]*)\\{").arg(iName));
    const QRegularExpressionMatch match = head.match(text);
    if (!match.hasMatch())
        return {};
    TCppInterface result;
    for (const QString& base : match.captured(1).split(QLatin1Char(',')))
        result.Bases << base.trimmed().split(QLatin1Char(' ')).last();
    // The class ends at the first "};" at the start of a line; an indented one inside the body
    // does not end it. Headers have to keep to that layout to be read correctly.
    const qsizetype end = text.indexOf(QStringLiteral("\n};"), match.capturedEnd());
    QString body = text.mid(match.capturedEnd(), end - match.capturedEnd());
    // Line comments go first, or a declaration that is commented out would count as a method.
    body.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    const QRegularExpressionMatch guid = QRegularExpression(QStringLiteral("KV_INTERFACE_ID\\(\"(\\{[^}]+\\})\"\\)")).match(body);
    result.Guid = guid.captured(1);
    // Takes the word before the first parenthesis after "virtual", and only when the declaration
    // ends in "= 0;". So "virtual int GetCount() const = 0;" gives GetCount, while a destructor
    // declared "= default;" gives nothing.
    const QRegularExpression method(QStringLiteral("\\bvirtual\\b[^;]*?(\\w+)\\s*\\([^;]*=\\s*0\\s*;"));
    for (auto it = method.globalMatch(body); it.hasNext();)
        result.Methods << it.next().captured(1);
    return result;
}

// The method name a row stands for. A row without a script header is a placeholder and gives its
// C++ name; otherwise the name is the word after Function or Procedure, so "function GetTitle:
// string" gives GetTitle. A header that starts in another way gives an empty name, which then
// fails the comparison with the C++ list.
QString HeaderName(const TScriptMethodRow& iRow)
{
    if (iRow.Header.isEmpty())
        return iRow.CppName;
    static const QRegularExpression name(QStringLiteral("^(?:Function|Procedure)\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return name.match(iRow.Header).captured(1);
}

// Returns pointers to the entries inside the units' own tables, not copies, so they hold only as
// long as those tables stay unchanged. Add a new unit here to have it covered by the tests below.
std::vector<const TScriptInterfaceTable*> AllTables()
{
    std::vector<const TScriptInterfaceTable*> tables;
    for (const auto* unit : {&TPSImport_ExportInterfaces::Tables(), &TPSImport_SimpleXMLInterface::Tables(),
                             &TPSImport_SimpleSQLInterface::Tables(), &TPSImport_PersistentStorageInterface::Tables(),
                             &TPSImport_KestrovaInterfaces::Tables(), &TPSImport_BassInterfaces::Tables(),
                             &TPSImport_StreamMonitorInterfaces::Tables(), &TPSImport_TCPRemoteInterfaces::Tables(),
                             &TPSImport_CoreRemoteInterfaces::Tables(), &TPSImport_RESTInterfaces::Tables(),
                             &TPSImport_DBInterfaces::Tables(), &TPSImport_LWCPInterfaces::Tables(),
                             &TPSImport_WheatstoneInterfaces::Tables(), &TPSImport_AxiaInterfaces::Tables(),
                             &TPSImport_NexusInterfaces::Tables()})
        for (const TScriptInterfaceTable& table : *unit)
            tables.push_back(&table);
    return tables;
}

}  // namespace

// Every bound interface has the name, parent and GUID of its C++
// declaration and one entry per C++ method, in the C++ order, each a
// header of that method or a placeholder naming it.
TEST(ScriptInterfaceTablesTest, EveryTableMirrorsItsCppDeclaration)
{
    for (const TScriptInterfaceTable* table : AllTables()) {
        SCOPED_TRACE(table->Name.toStdString());
        const TCppInterface cpp = ReadDeclaration(table->SourceHeader, table->Name);
        // Stops the whole test at the first declaration not found, since the later checks would
        // have nothing to compare with.
        ASSERT_FALSE(cpp.Bases.isEmpty()) << "no declaration in " << table->SourceHeader.toStdString();
        // The parent is one of the C++ bases (the root written "IUNKNOWN").
        EXPECT_TRUE(cpp.Bases.contains(table->Parent == QLatin1String("IUNKNOWN") ? QStringLiteral("IInterface") : table->Parent))
            << table->Parent.toStdString();
        // Compared as QUuid values, so upper or lower case in the header's text makes no
        // difference.
        EXPECT_EQ(table->Guid, QUuid(cpp.Guid));
        QStringList names;
        for (const TScriptMethodRow& row : table->Methods)
            names << HeaderName(row);
        // Comparing the whole lists finds a missing, extra, renamed or moved method at once. Order
        // counts because a method's position is its slot number, the value from which placeholder
        // names are made in the next test.
        EXPECT_EQ(names, cpp.Methods);
    }
}

TEST(ScriptInterfaceTablesTest, PlaceholderNamesAreDistinctHexNames)
{
    // Shared by all tables: a name must not come up twice even in two different interfaces.
    QSet<QString> seen;
    for (const TScriptInterfaceTable* table : AllTables())
        for (int slot = 0; slot < int(table->Methods.size()); ++slot) {
            // Asked for each slot, including those with a real header, so a method can turn into a
            // placeholder later without a clash. The pattern wants exactly 32 hex digits in upper
            // case.
            const QString name = ScriptPlaceholderName(table->Name, slot);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^FilteredMethod_[0-9A-F]{32}$")).match(name).hasMatch());
            EXPECT_FALSE(seen.contains(name));
            seen.insert(name);
        }
}

// Interfaces of parts not built yet wait in the pending list; it may only
// shrink: a name leaves it when its table is added, and none comes in.
TEST(ScriptInterfaceTablesTest, PendingListOnlyShrinks)
{
    // An upper limit, not the expected content: a name here that is no longer pending does no
    // harm, while a pending name absent from here fails. Binding an interface therefore needs no
    // edit in this set.
    const QSet<QString> allowed = {
        QStringLiteral("IDBLiteModule"), QStringLiteral("IDBTemplateList"), QStringLiteral("IDBLibraryImporter"),
        QStringLiteral("IAxiaModule"),
        QStringLiteral("IAxiaRemote"),
        QStringLiteral("ILivewireAction"),
        QStringLiteral("ILivewireSetGPIAction"),
        QStringLiteral("IWheatNetMixerRemote"),
        QStringLiteral("IWheatNetBladeRemote"),
        QStringLiteral("IAirenceRemote"),
        QStringLiteral("IAirliteRemote"),
        QStringLiteral("IMambaNetModule"),
        QStringLiteral("IMambaNetRemote"),
        QStringLiteral("IEmberPlusCommand"),
        QStringLiteral("IEmberPlusCommandList"),
        QStringLiteral("IBaseEmberPlusConsumerRemote"),
        QStringLiteral("IEmberPlusConsumerRemote"),
        QStringLiteral("ILawoEmberPlusConsumerRemote"),
        QStringLiteral("IEmberPlusProviderRemote"),
        QStringLiteral("IEmberPlusModule"),
        QStringLiteral("IEmberPlusProviderModule"),
        QStringLiteral("IBaseLWCPRemote"),
        QStringLiteral("IVXLWCPRemote"),
        QStringLiteral("INexusBackendSettings"),
        QStringLiteral("INexusBackendSettingsList"),
        QStringLiteral("INexusBackend"),
        QStringLiteral("INexusDatabase"),
        QStringLiteral("INexusDBConnection"),
        QStringLiteral("INexusExtPlaylistImporter"),
        QStringLiteral("INexusModule"),
        QStringLiteral("INexusSyncModule"),
        QStringLiteral("INexusDBModule"),
        QStringLiteral("INexusDatabaseModule"),
    };
    // The names that have a table, used both to refuse a name that is pending as well and to
    // account for the listed interfaces at the end.
    QSet<QString> bound;
    for (const TScriptInterfaceTable* table : AllTables())
        bound.insert(table->Name);
    // Filled across all groups, so a name repeated in another group is caught too. The final loop
    // needs it complete: a listed interface found neither here nor in bound has been forgotten.
    QSet<QString> pending;
    for (const TPendingScriptInterfaces& group : PendingScriptInterfaces())
        for (const QString& name : group.Interfaces) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(allowed.contains(name)) << "a new pending interface";
            EXPECT_FALSE(bound.contains(name)) << "bound and pending at once";
            EXPECT_FALSE(pending.contains(name));
            pending.insert(name);
        }
    // Every interface of the list is bound or pending.
    for (const QString& name : ListedKestrovaInterfaces() + ListedBassInterfaces() + ListedStreamMonitorInterfaces()
                                   + ListedTCPRemoteInterfaces() + ListedCoreRemoteInterfaces()
                                   + ListedRESTInterfaces() + ListedDBInterfaces() + ListedLWCPInterfaces()
                                   + ListedWheatstoneInterfaces() + ListedAxiaInterfaces()
                                   + ListedNexusInterfaces())
        EXPECT_TRUE(bound.contains(name) || pending.contains(name)) << name.toStdString();
}
