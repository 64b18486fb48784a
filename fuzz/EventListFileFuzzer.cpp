// An event file (".kve") as it comes from disk: any bytes may stand in one.
// Loading either raises one of the program's exceptions or gives a list
// whose XML form reads back to the same XML; every event's next execution
// is "never" or later than the clock. The first line of the input is also
// read as a pattern of every field.

#include "Actions/ActionClasses.h"
#include "Actions/ActionList.h"
#include "Actions/EventList.h"
#include "Actions/EventListItem.h"
#include "Actions/EventSchedule.h"
#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The clock stands still at this instant. The environment's instance and the pattern check both
// use it, so a given input takes the same path on each run, and "later than now" has one meaning
// throughout.
const TDateTime cNow = TDateTime::Encode({2026, 5, 6, 11, 0, 0, 0});

struct TFuzzEnvironment
{
    // The order matters: the factory takes the instance's address, the instance then gets the
    // factory back as a plain pointer, and the lists come last because the factory creates them.
    TFuzzEnvironment()
    {
        RegisterActionEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        constructors.EventList = [](IInstanceData* iInstance) -> TRef<IEventList> {
            return MakeInstanceObject<TEventList>(iInstance);
        };
        constructors.EventListItem = [](IInstanceData* iInstance) -> TRef<IEventListItem> {
            return MakeInstanceObject<TEventListItem>(iInstance);
        };
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        Instance.SetNow(cNow);
        for (const TClass actionClass : ActionClasses())
            ProvideClass(Factory.get(), actionClass, 0);
        File = Folder.filePath(QStringLiteral("input.kve"));
        List = Factory->CreateEventList();
        Again = Factory->CreateEventList();
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    QTemporaryDir Folder;
    QString File;
    TRef<IEventList> List;
    TRef<IEventList> Again;
};

// Built on the first input and kept for the whole process, so the lists, the clock and the file
// path are shared by later inputs. It is never deleted, so no destructor runs at exit.
TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment;
    return *environment;
}

// Aborts instead of throwing, so the handler for refused input cannot swallow a failed check.
void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

// Gives the same text to each field and joins the resulting sets into one schedule, so the search
// also meets combinations that may never match; -1 is then the valid answer. It runs outside the
// try block: an exception here ends the run.
void CheckPatterns(const QString& iText)
{
    TEventSchedule schedule;
    for (int field = 0; field < cEventPatternFieldCount; ++field) {
        const TEventPattern pattern = ParseEventPattern(static_cast<TEventPatternField>(field), iText);
        Check(pattern.Values.count() <= 60);
        schedule.Sets.at(field) = pattern.Values;
    }
    const TDateTime next = NextEventExecution(schedule, cNow);
    Check(next.Value() == -1 || next > cNow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TFuzzEnvironment& environment = Environment();
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    // A line break at 12 gives 12 bytes, one at 350 is cut to 200 characters, and input without a
    // break gives at most its first 200 bytes.
    CheckPatterns(QString::fromUtf8(bytes.left(bytes.indexOf('\n') < 0 ? 200 : bytes.indexOf('\n')).left(200)));
    {
        // The inner scope closes the file, which flushes it, before the list opens it by name.
        QFile file(environment.File);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    try {
        // The list still holds what the previous input left, perhaps from a load that broke off
        // halfway.
        environment.List->Clear();
        environment.List->LoadFromFile(environment.File);
        for (int index = 0; index < environment.List->GetCount(); ++index) {
            const TDateTime next = environment.List->GetItem(index)->GetNextExecution();
            Check(next.Value() == -1 || next > cNow);
        }
        // The comparison starts from the list's own XML, not from the input, which may be spelled
        // differently.
        const QString xml = environment.List->GetXML(false);
        environment.Again->LoadFromXML(
            environment.Factory->CreateXMLDocumentFromString(xml)->GetDocumentElement().Get());
        Check(environment.Again->GetXML(false) == xml);
    } catch (const Exception&) {
        // Refused input.
    }
    return 0;
}
