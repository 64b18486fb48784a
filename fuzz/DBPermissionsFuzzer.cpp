// Feeds arbitrary bytes, as a library database's user table hands them out,
// to the permissions of two users: whatever loads is written again and read
// back the same, and the two combine and answer the checks without a fault.

#include "Classes/Config/EnumerationTables.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        BuildEnumerationTables();
        RegisterDatabaseEnumerationTables();
    }
};

// Loads iText; false when it is refused with an error of the program's own.
bool Load(TDBPermissions& ioPermissions, const QString& iText)
{
    try {
        ioPermissions.FromString(iText);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void ExpectRoundTrip(const TDBPermissions& iPermissions)
{
    const QString text = iPermissions.AsString();
    const TRef<TDBPermissions> again = MakeRef<TDBPermissions>();
    if (!Load(*again, text) || again->AsString() != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    static TFuzzEnvironment environment;
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const qsizetype split = bytes.indexOf('\0');
    const QString first = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString second = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    const TRef<TDBPermissions> a = MakeRef<TDBPermissions>();
    const TRef<TDBPermissions> b = MakeRef<TDBPermissions>();
    if (!Load(*a, first))
        return 0;
    ExpectRoundTrip(*a);
    if (!Load(*b, second))
        return 0;
    ExpectRoundTrip(*b);
    (void)a->GetSummary();
    for (const TRef<ISimpleAuthPermissions>& combined : {a->Union(*b), a->Intersect(*b)})
        if (const auto* permissions = dynamic_cast<const TDBPermissions*>(combined.Get()))
            ExpectRoundTrip(*permissions);
    // The checks answer with their refusals, never with a fault.
    for (const QString& station : {QString(), first.left(16), QStringLiteral("1")}) {
        try {
            a->RequireUserLevel(station, TDBUserLevel(0), second.left(16));
        } catch (const Exception&) {
        }
    }
    return 0;
}
