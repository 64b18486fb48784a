/*
 * Runs the action's script file: DoExecute expands the variables in the file name and passes the
 * result to RunScriptFile.
 */
#include "modules/Scripting/RunScriptAction.h"

#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TRunScriptAction, [](TClassInfoBuilder<TRunScriptAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RunScript")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Miscellaneous")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Run script")));
})

QString TRunScriptAction::FileFilter()
{
    return GetScriptFileFilter();
}

void TRunScriptAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    Q_UNUSED(iDefaultPlaylist);
    // The time offset only affects the expanded name; it is not passed to RunScriptFile
    // separately.
    RunScriptFile(Instance(), ExpandVariables(GetFilename(), iTimeOffset, false), {});
}
