/*
 * Gives the base list page the columns and cell texts of TMidiCommandListTreeView, so a command's
 * row is laid out by that class alone.
 */
#include "modules/WindowsMidi/EditMidiCommandsForm.h"

#include "modules/WindowsMidi/MidiCommandListTreeView.h"

KV_DEFINE_CLASS(TEditMidiCommandsForm, [](TClassInfoBuilder<TEditMidiCommandsForm>&) {})

TEditMidiCommandsForm::TEditMidiCommandsForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    SetColumns(TMidiCommandListTreeView::Columns(), &TMidiCommandListTreeView::CellTexts);
}

TEditMidiCommandsForm::~TEditMidiCommandsForm() = default;
