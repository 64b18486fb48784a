// An action-list file (".kva") as it comes from disk: any bytes may stand in
// one. Loading either raises one of the program's exceptions or gives a list
// whose XML form reads back to the same XML.

#include "Actions/ActionClasses.h"
#include "Actions/ActionList.h"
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

// What every input shares: an instance with a factory that can create action lists and knows the
// action classes, and one file path that each input overwrites.
struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        RegisterActionEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        // Loading creates actions by their class, so all of them are provided before the first
        // input.
        for (const TClass actionClass : ActionClasses())
            ProvideClass(Factory.get(), actionClass, 0);
        File = Folder.filePath(QStringLiteral("input.kva"));
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    QTemporaryDir Folder;
    QString File;
};

// Built at the first input and kept for all later ones, since the setup is too much to repeat per
// input. It is never deleted, so no destructors run at exit.
TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment;
    return *environment;
}

// Aborts instead of throwing: the fuzzer records an abort as a crash, and the catch below cannot
// swallow it.
void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TFuzzEnvironment& environment = Environment();
    {
        // The inner block closes the file, which writes out its buffer, before LoadFromFile opens
        // it. Truncate removes the rest of a longer earlier input.
        QFile file(environment.File);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(iData), static_cast<qint64>(iSize));
    }
    // Only the program's own Exception counts as a refusal; any other exception type leaves the
    // function and ends the run as a finding.
    try {
        const TRef<IActionList> list = environment.Factory->CreateActionList();
        list->LoadFromFile(environment.File);
        const QString xml = list->GetXML(false);
        const TRef<IActionList> again = environment.Factory->CreateActionList();
        again->LoadFromXML(environment.Factory->CreateXMLDocumentFromString(xml)->GetDocumentElement().Get());
        Check(again->GetXML(false) == xml);
        // The captions are not compared; the call only runs their code over whatever was loaded.
        list->GetCaptions();
    } catch (const Exception&) {
        // Refused input.
    }
    return 0;
}
