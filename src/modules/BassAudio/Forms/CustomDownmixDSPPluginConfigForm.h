#pragma once

// The custom downmix plug-in's dialog: a 30 x 30 grid of switches, one row
// per output channel and one column per input channel. Every click goes to
// the running plug-in at once, so the result is heard; Cancel puts back the
// matrix the dialog opened with. Saving needs nothing: the plug-in holds
// and stores its matrix.

#include "GUI/BaseBassDSPPluginConfigForm.h"

class QTableWidget;

class TCustomDownmixDSPPluginConfigForm : public TBaseBassDSPPluginConfigForm
{
public:
    explicit TCustomDownmixDSPPluginConfigForm(QWidget* iParent = nullptr);

    // Row r (output r + 1), column 0 the row number, column c the input c.
    QTableWidget* Matrix() const { return vstMatrix; }
    TDownmixMatrix CurrentMatrix() const { return fCurrentMatrix; }
    // A click into a cell of the grid (as the grid's signal gives it).
    void MatrixCellClicked(int iRow, int iColumn);

protected:
    void DoLoad() override;
    void DoCancel() override;

private:
    void ShowRow(int iRow);
    TRef<ICustomDownmixDSPPlugin> Downmix() const;

    QTableWidget* vstMatrix = nullptr;
    TDownmixMatrix fCurrentMatrix{};
    TDownmixMatrix fOriginalMatrix{};
};
