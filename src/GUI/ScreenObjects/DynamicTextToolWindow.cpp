/*
 * Shows a configured text with its variables expanded anew by a one-second timer. A tick calls the
 * inherited UpdateText, and DoGetText supplies the text: it looks up the title on air, puts it in
 * the expansion context and expands the configured template. The configuration class adds only its
 * registration to the static text's.
 */
#include "GUI/ScreenObjects/DynamicTextToolWindow.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QTimer>

KV_DEFINE_CLASS(TDynamicTextToolWindowConfigObject, [](TClassInfoBuilder<TDynamicTextToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DynamicText")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Dynamic Text")));
    b.Attribute(FormClassAttribute(ClassOf<TDynamicTextToolWindowForm>()));
    b.Implements<IDynamicTextToolWindow>();
})

TDynamicTextToolWindowConfigObject::TDynamicTextToolWindowConfigObject(IInstanceData* iInstance)
    : TStaticTextToolWindowConfigObject(iInstance)
{
}

TDynamicTextToolWindowConfigObject::~TDynamicTextToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TDynamicTextToolWindowForm, [](TClassInfoBuilder<TDynamicTextToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Dynamic Text")));
})

TDynamicTextToolWindowForm::TDynamicTextToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TStaticTextToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    // Owned by the form, so the ticks end with it.
    fUpdateTimer = new QTimer(this);
    fUpdateTimer->setInterval(1000);
    connect(fUpdateTimer, &QTimer::timeout, this, [this] { UpdateText(); });
    fUpdateTimer->start();
}

TDynamicTextToolWindowForm::~TDynamicTextToolWindowForm() = default;

namespace {

QString OnAirTitle(IInstanceData* iInstance)
{
    TRef<IPlayoutEngine> engine;
    // Without an instance or a playout engine the title is empty, and the rest of the text is
    // still expanded.
    if (!iInstance || !TryGetPlayoutEngine(iInstance, engine))
        return QString();
    // From the players' published snapshots: the display takes no player lock.
    for (const TRef<IPlayerControl>& player : engine->GetActivePlayers()) {
        if (!player)
            continue;
        // Held by value, so the checks and the title below come from the same snapshot.
        const TPlayerSnapshot snapshot = player->GetSnapshot();
        // The first player with an item wins: if the first has none and the second has "News", the
        // result is "News". The order of the engine's list therefore matters.
        if (snapshot.Details && snapshot.Details->Item)
            return snapshot.Details->Title;
    }
    return QString();
}

} // namespace

// Errors reach the text base's refresh, which shows their message.
QString TDynamicTextToolWindowForm::DoGetText()
{
    TExpandVariablesContext context = TExpandVariablesContext::Default();
    context.CurrentTitle = OnAirTitle(Instance());
    // Text() is the unexpanded template, so an earlier result is never expanded again.
    return ExpandVariablesInContext(Instance(), context, Text());
}
