/*
 * Keeps the factory for the designer's window and calls it when the main window needs its form,
 * raising EMessage when there is no module list, factory or form.
 */
#include "Playout/DesignerMainWindow.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Playout/PlayoutEngineIntf.h"

namespace {

TPlayoutFormFactory& DesignerFormFactory()
{
    // Built on first use, so a factory can be installed even during static initialization.
    static TPlayoutFormFactory factory;
    return factory;
}

} // namespace

void SetDesignerFormFactory(TPlayoutFormFactory iFactory) { DesignerFormFactory() = std::move(iFactory); }

KV_DEFINE_CLASS(TDesignerMainWindow, [](TClassInfoBuilder<TDesignerMainWindow>&) {})

std::unique_ptr<TPlayoutForm> TDesignerMainWindow::DoCreateForm()
{
    IInstanceData* instance = Instance();
    IModuleList* modules = instance ? instance->GetModules() : nullptr;
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    const TRef<IPlayoutModule> playout = modules->Find<IPlayoutModule>(true);
    // An empty factory and one that returns null both end at the throw below.
    if (const TPlayoutFormFactory& factory = DesignerFormFactory())
        if (std::unique_ptr<TPlayoutForm> form = factory(instance, playout->GetEngine().Get()))
            return form;
    throw EMessage(QStringLiteral("The layout designer needs a display."));
}
