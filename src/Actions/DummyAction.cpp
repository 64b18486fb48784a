/*
 * Registers the do-nothing action under its class ID, category and description, and gives it an
 * execution that ignores both the playlist and the time offset and simply returns.
 */
#include "Actions/DummyAction.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TDummyAction, [](TClassInfoBuilder<TDummyAction>& b) {
    b.Implements<IDummyAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DummyAction")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Miscellaneous")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("No action")));
})

TDummyAction::TDummyAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TDummyAction::~TDummyAction() = default;

void TDummyAction::DoExecute(int /*iDefaultPlaylist*/, double /*iTimeOffset*/) {}
