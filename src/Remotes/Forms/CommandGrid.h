#pragma once

// The grid in which console remotes' forms edit their free commands: rows
// of fixed cells (the element and its function) and command cells, each
// edited with a combo box over the instance's command catalogue that also
// takes free text. Selecting a command cell starts editing it at once.
//
// A GUI object: create and use it on the GUI thread.

#include "Foundation/StringsAdapter.h"

#include <QStringList>
#include <QTableWidget>

class QAbstractItemDelegate;
class QObject;

// The editor of command cells for any item view: a combo box over the
// command catalogue that also takes free text.
QAbstractItemDelegate* NewCommandDelegate(IStrings* iCommandList, QObject* iParent);

class TCommandGrid : public QTableWidget
{
public:
    // iCommandColumns: the columns, from the left, that hold commands.
    TCommandGrid(int iRows, const QStringList& iHeaders, QList<int> iCommandColumns, IStrings* iCommandList,
                 QWidget* iParent);

    // A cell that shows iText and cannot be edited.
    void SetFixed(int iRow, int iColumn, const QString& iText);
    QString Command(int iRow, int iColumn) const;
    void SetCommand(int iRow, int iColumn, const QString& iValue);
    // Ends an open edit, so its text counts.
    void EndEdit();
};
