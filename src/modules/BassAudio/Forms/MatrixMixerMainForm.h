#pragma once

// The matrix mixer's window: record devices as rows, playback devices as
// columns; a click into a cell switches that mix point. The row and column
// under the mouse are highlighted; the grid repaints whenever the module
// changes. The device lists are read once, when the window is made.

#include <QString>
#include <QStringList>
#include <QWidget>

#include "Foundation/Interface.h"

#include <functional>

class IInstanceData;
class IMatrixMixerModule;
class QAction;
class QTableWidget;

class TMatrixMixerMainForm : public QWidget
{
public:
    // Finds the module in iInstance's module list (raises EMessage "Module
    // not found" without one).
    explicit TMatrixMixerMainForm(IInstanceData* iInstance, QWidget* iParent = nullptr);
    ~TMatrixMixerMainForm() override;

    QTableWidget* Matrix() const { return vstMatrix; }
    QAction* LoadAction() const { return fLoadAction; }
    QAction* SaveAction() const { return fSaveAction; }
    // "ID=display name", one per device.
    QStringList PlaybackDevices() const { return fPlaybackDevices; }
    QStringList RecordDevices() const { return fRecordDevices; }
    // The hovered cell, -1 each when none.
    int CurrentRow() const { return fCurrentRow; }
    int CurrentColumn() const { return fCurrentColumn; }

    // A click into a cell (as the grid's signal gives it).
    void MatrixCellClicked(int iRow, int iColumn);
    // The mouse over a cell (-1, -1: it left the grid).
    void HoverCell(int iRow, int iColumn);
    // Repaints the mix points from the module.
    void Refresh();
    // Reads and applies a mix point file; writes the points to one.
    void LoadFile(const QString& iFilename);
    void SaveFile(const QString& iFilename);
    // Where the errors of clicks and files go (a message box by default).
    void SetOnError(std::function<void(const QString&)> iHandler) { fOnError = std::move(iHandler); }

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override;

private:
    void Report(const QString& iMessage) const;
    void PaintHighlight();

    IInstanceData* fInstance;
    TRef<IMatrixMixerModule> fModule;
    QStringList fPlaybackDevices;
    QStringList fRecordDevices;
    QTableWidget* vstMatrix = nullptr;
    QAction* fLoadAction = nullptr;
    QAction* fSaveAction = nullptr;
    int fCurrentColumn = -1;
    int fCurrentRow = -1;
    quint64 fQueue = 0;
    std::function<void(const QString&)> fOnError;
};
