#include "Classes/FileAccess/SupportedFiles.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"

TRef<IStrings> FindSupportedFiles(IInstanceData* iInstance, const QString& iMask, bool iRecursive)
{
    IFactory* factory = iInstance->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("The instance has no factory"));
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    for (const QString& path : FindFiles(iMask, iRecursive)->ToStringArray()) {
        if (factory->IsAudioFile(path))
            result->Add(path);
    }
    return result;
}
