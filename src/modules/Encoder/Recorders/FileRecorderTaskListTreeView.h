#pragma once

// TFileRecorderTaskListTreeView: the file recorder's tasks, newest first,
// with their state, a live level bar, start time, duration, recording ID
// and file. The window's timer calls RefreshLiveColumns every 50 ms, so
// levels and durations move while recording; the level bar falls about
// 13.3 dB a second (0.6666667 dB per refresh).
//
// GUI thread only; the tasks are read through their read locks.

#include "Classes/Lists/ObservableList.h"
#include "GUI/Controls/BaseListTreeView.h"

#include <QHash>

class IFileRecorderTask;

// Column 3: the recorded time as hh:nn:ss, followed by " / " and the
// planned duration when one of at least a second is set.
QString FileRecorderDurationText(double iActualSeconds, int iDurationSeconds);
// The level shown for a peak (linear) after iPreviousDB: the peak in dB or
// the previous level less iFallDB, whichever is higher, at least -200 dB.
float FileRecorderShownLevel(float iPeak, float iPreviousDB, float iFallDB);

class TFileRecorderTaskListTreeView : public TObservableListTreeView
{
public:
    static constexpr float cLevelFallDB = 0.6666667f;
    static constexpr int cLevelColumn = 1;
    static constexpr int cDurationColumn = 3;

    TFileRecorderTaskListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TFileRecorderTaskListTreeView() override;

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
    QVariant GetCellImage(const TListTreeNode& iNode, int iColumn) const override;

    // The tasks of the selected rows.
    QList<TRef<IFileRecorderTask>> SelectedTasks() const;
    TRef<IFileRecorderTask> FocusedTask() const;
    // Moves the levels on and repaints the level and duration columns.
    void RefreshLiveColumns();
    // The level bar's width in a cell of iCellWidth pixels for a task; -1
    // when the task shows no bar (it is not recording).
    int LevelBarWidth(const IFileRecorderTask* iTask, int iCellWidth) const;

protected:
    void DoSetList(IBaseList* iList) override;

private:
    class TLevelDelegate;
    void ShowOutputFile();

    // The level last shown per task (by the task's address, only compared).
    QHash<const void*, float> fShownLevels;
};
