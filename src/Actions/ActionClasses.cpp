#include "Actions/ActionClasses.h"

#include "Actions/ActionCommand.h"
#include "Actions/ActionListAction.h"
#include "Actions/DummyAction.h"
#include "Actions/ExecuteCommandAction.h"

QList<TClass> ActionClasses()
{
    return {ClassOf<TExecuteCommandAction>(), ClassOf<TActionListAction>(), ClassOf<TEmergencyActionListAction>(),
            ClassOf<TDummyAction>(), ClassOf<TActionCommand>()};
}
