/*
 * A process-wide table maps each dialog to its opener; registering again replaces the earlier
 * opener, and looking up an unregistered dialog yields an empty function.
 */
#include "DB/GUI/Window/DBMainFormDialogs.h"

#include <map>

namespace {

std::map<TDBMainFormDialog, TDBMainFormDialogOpener>& Openers()
{
    // Built on first use, so registration works even during static initialisation.
    static std::map<TDBMainFormDialog, TDBMainFormDialogOpener> openers;
    return openers;
}

} // namespace

void RegisterDBMainFormDialog(TDBMainFormDialog iDialog, TDBMainFormDialogOpener iOpener)
{
    if (iOpener)
        Openers()[iDialog] = std::move(iOpener);
    else
        Openers().erase(iDialog);
}

TDBMainFormDialogOpener DBMainFormDialogOpener(TDBMainFormDialog iDialog)
{
    const auto found = Openers().find(iDialog);
    return found == Openers().end() ? TDBMainFormDialogOpener() : found->second;
}
