/*
 * Supplies the headings and the row texts of the MIDI command list. The five headings stand in the
 * order in which MidiCommandCellTexts gives its texts, so a change to one needs the same change to
 * the other.
 */
#include "modules/WindowsMidi/MidiCommandListTreeView.h"

#include "modules/WindowsMidi/MidiCommand.h"
#include "modules/WindowsMidi/MidiCommandConfigForm.h"

#include <QCoreApplication>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

QList<TListColumn> TMidiCommandListTreeView::Columns()
{
    return {{Translated("St/Ch"), 96}, {Translated("D1"), 64}, {Translated("?"), 32}, {Translated("D2"), 64},
            {Translated("Command"), 0}};
}

QStringList TMidiCommandListTreeView::CellTexts(IInterface* iObject)
{
    const TRef<IMidiCommand> command = Query<IMidiCommand>(iObject);
    return command ? MidiCommandCellTexts(command.Get()) : QStringList();
}
