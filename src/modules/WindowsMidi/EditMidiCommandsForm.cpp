#include "modules/WindowsMidi/EditMidiCommandsForm.h"

#include "modules/WindowsMidi/MidiCommand.h"
#include "modules/WindowsMidi/MidiCommandConfigForm.h"

#include <QCoreApplication>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TEditMidiCommandsForm, [](TClassInfoBuilder<TEditMidiCommandsForm>&) {})

TEditMidiCommandsForm::TEditMidiCommandsForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    SetColumns({{Translated("St/Ch"), 96}, {Translated("D1"), 64}, {Translated("?"), 32}, {Translated("D2"), 64},
                {Translated("Command"), 0}},
               [](IInterface* iObject) {
                   const TRef<IMidiCommand> command = Query<IMidiCommand>(iObject);
                   return command ? MidiCommandCellTexts(command.Get()) : QStringList();
               });
}

TEditMidiCommandsForm::~TEditMidiCommandsForm() = default;
