/*
 * Shows recording tasks as rows with texts, a state picture and a painted level bar. Cell texts
 * are read from the task each time they are asked for, so a repaint is enough to move the duration
 * on. Levels take a longer path: RefreshLiveColumns works out a decibel value per recording task
 * and keeps it in fShownLevels, and the delegate has LevelBarWidth turn that value into pixels
 * while painting. Several methods use fixed column numbers, which must agree with the order of the
 * captions set in the constructor.
 */
#include "modules/Encoder/Recorders/FileRecorderTaskListTreeView.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/LevelTools.h"
#include "Foundation/SystemTools.h"
#include "GUI/Tools/SVGCache.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/Encoder/Recorders/FileRecorderTask.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Has no alpha byte; QColor built from a QRgb ignores alpha and is opaque.
constexpr QRgb cLevelBarColor = 0x2ECC71;  // $71CC2E as red, green, blue

// The result can be null, so callers test it before use.
TRef<IFileRecorderTask> TaskOf(const TListTreeNode& iNode)
{
    return Query<IFileRecorderTask>(iNode.Item.Get());
}

}  // namespace

QString FileRecorderDurationText(double iActualSeconds, int iDurationSeconds)
{
    // For 75 seconds recorded of a planned 3600 the text is "00:01:15 / 01:00:00".
    QString text = FormatDuration(QStringLiteral("hh:nn:ss"), false, iActualSeconds);
    if (iDurationSeconds >= 1)
        text += QStringLiteral(" / ") + FormatDuration(QStringLiteral("hh:nn:ss"), false, double(iDurationSeconds));
    return text;
}

float FileRecorderShownLevel(float iPeak, float iPreviousDB, float iFallDB)
{
    // A peak of 0 has no finite decibel value, hence the separate case. With -10 dB shown before,
    // a peak of 0.1 (-20 dB) and a fall of 0.6666667, the result is about -10.67 dB: the bar jumps
    // up at once but sinks step by step.
    const float db = iPeak > 0.0f ? LinearToDB(iPeak) : cSilenceDB;
    return std::max({db, iPreviousDB - iFallDB, cSilenceDB});
}

// Paints the level bar over the level column's cell.
class TFileRecorderTaskListTreeView::TLevelDelegate : public QStyledItemDelegate
{
public:
    explicit TLevelDelegate(TFileRecorderTaskListTreeView* iView) : QStyledItemDelegate(iView), fView(iView) {}

    void paint(QPainter* iPainter, const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override
    {
        // The base class paints first, so the cell's background and selection lie under the bar
        // and do not cover it.
        QStyledItemDelegate::paint(iPainter, iOption, iIndex);
        const TListTreeNode* node = fView->Model()->NodeOf(iIndex);
        const TRef<IFileRecorderTask> task = node ? TaskOf(*node) : TRef<IFileRecorderTask>();
        // Inset by 2 pixels left and top, 4 right and bottom.
        const QRect inner = iOption.rect.adjusted(2, 2, -4, -4);
        // The width is measured against the inset area, so a full bar keeps its margin: a cell of
        // 80 by 20 pixels leaves 74 by 14. Both -1 and 0 draw nothing.
        const int width = task ? fView->LevelBarWidth(task.Get(), inner.width()) : -1;
        if (width > 0)
            iPainter->fillRect(QRect(inner.left(), inner.top(), width, inner.height()), QColor(cLevelBarColor));
    }

private:
    TFileRecorderTaskListTreeView* fView;
};

TFileRecorderTaskListTreeView::TFileRecorderTaskListTreeView(QWidget* iOwner, IInstanceData* iInstance,
                                                             IInterface* iContext)
    : TObservableListTreeView(iOwner, iInstance, iContext)
{
    using RecorderForms::Translated;
    SetReadOnly(true);
    // A caption moved or inserted here also needs changes in GetCellText, GetCellImage, the sort
    // column in DoSetList, cLevelColumn and the widths below.
    SetColumns({Translated("State"), Translated("Level"), Translated("Start Time"), Translated("Duration"),
                Translated("ID"), Translated("Filename")});
    const int widths[] = {80, 80, 80, 140, 80, 400};
    for (int column = 0; column < 6; ++column)
        header()->resizeSection(column, widths[column]);
    // The view does not take ownership of a delegate set for a column; the delegate is freed
    // because its constructor makes the view its parent.
    setItemDelegateForColumn(cLevelColumn, new TLevelDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
    // The menu's current first action is handed over as the position, and the handler below takes
    // action 0 to be this entry. Another action put in front later would be enabled and disabled
    // in its place.
    AddMenuAction(Translated("Show output file"), QKeySequence(), [this] { ShowOutputFile(); },
                  PopupMenu()->actions().value(0));
    connect(PopupMenu(), &QMenu::aboutToShow, this, [this] {
        if (QAction* show = PopupMenu()->actions().value(0))
            show->setEnabled(bool(FocusedTask()));
    });
}

TFileRecorderTaskListTreeView::~TFileRecorderTaskListTreeView() = default;

void TFileRecorderTaskListTreeView::DoSetList(IBaseList* iList)
{
    // The base class must have taken the new list before the sort is applied to it.
    TObservableListTreeView::DoSetList(iList);
    // Newest first.
    SortByColumn(2, Qt::DescendingOrder);
}

QString TFileRecorderTaskListTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    const TRef<IFileRecorderTask> task = TaskOf(iNode);
    if (!task)
        return TObservableListTreeView::GetCellText(iNode, iColumn);
    switch (iColumn) {
    case 0:
        return TEnum<TFileRecorderTaskState>::ToCaption(task->GetState());
    case 2:
        return FormatDateTimeEx(QStringLiteral("tt"), false, task->GetStartTime());
    case 3:
        return FileRecorderDurationText(task->GetActualDuration(), task->GetConfig()->GetDuration());
    case 4:
        return task->GetConfig()->GetRecordingID();
    case 5:
        return task->GetFilename();
    // The level column ends up here: its text stays empty because the delegate paints the bar
    // instead.
    default:
        return QString();
    }
}

QVariant TFileRecorderTaskListTreeView::GetCellImage(const TListTreeNode& iNode, int iColumn) const
{
    const TRef<IFileRecorderTask> task = TaskOf(iNode);
    if (iColumn != 0 || !task)
        return {};
    // "filerecorder\recording", "filerecorder\finished", "filerecorder\error".
    const QString name = TEnum<TFileRecorderTaskState>::ToKey(task->GetState()).toLower();
    TSVGCache& images = TSVGCache::Instance();
    // A state without a picture in the cache gets an empty cell image.
    if (!images.Contains(QStringLiteral("filerecorder"), name))
        return {};
    return QPixmap::fromImage(images.GetImage(QStringLiteral("filerecorder"), name, false, 16));
}

int TFileRecorderTaskListTreeView::LevelBarWidth(const IFileRecorderTask* iTask, int iCellWidth) const
{
    if (iTask->GetState() != tsRecording)
        return -1;
    // A task that started since the last refresh has no entry yet and counts as silent until the
    // next one. iTask must not be null; the delegate checks that before calling.
    const float level = fShownLevels.value(iTask, cSilenceDB);
    return int(std::lround(double(iCellWidth) * double(DBToVolumeSliderPosition(level, 0.0f))));
}

void TFileRecorderTaskListTreeView::RefreshLiveColumns()
{
    // Filled apart from fShownLevels, whose previous values are still needed for the fall. Tasks
    // that stopped or left the list are not copied over, so their entries vanish with the swap at
    // the end.
    QHash<const void*, float> levels;
    for (const auto& node : Model()->Root()->Children) {
        const TRef<IFileRecorderTask> task = TaskOf(*node);
        if (!task || task->GetState() != tsRecording)
            continue;
        float peak = 0.0f;
        bool any = false;
        // The loudest channel decides. Without level info or channels the peak counts as 0, so the
        // bar sinks at its normal rate and does not vanish at once.
        if (const TRef<ILevelInfo> info = task->GetLevelInfo())
            for (const TChannelLevelState& channel : info->GetLevels().ChannelLevels) {
                peak = std::max(peak, channel.Peak);
                any = true;
            }
        // The fall is a fixed step per call, not per elapsed time, so calling this more often
        // makes the bars sink faster. From -12 dB, silence gives about -12.67, then -13.33.
        levels.insert(task.Get(), FileRecorderShownLevel(any ? peak : 0.0f, fShownLevels.value(task.Get(), cSilenceDB),
                                                         cLevelFallDB));
    }
    fShownLevels = std::move(levels);
    viewport()->update();
}

QList<TRef<IFileRecorderTask>> TFileRecorderTaskListTreeView::SelectedTasks() const
{
    QList<TRef<IFileRecorderTask>> tasks;
    for (TListTreeNode* node : SelectedNodes())
        if (const TRef<IFileRecorderTask> task = TaskOf(*node))
            tasks.append(task);
    return tasks;
}

TRef<IFileRecorderTask> TFileRecorderTaskListTreeView::FocusedTask() const
{
    // The focused row counts here, whatever else is selected; with no focused row the result is
    // null.
    const TListTreeNode* node = FocusedNode();
    return node ? TaskOf(*node) : TRef<IFileRecorderTask>();
}

void TFileRecorderTaskListTreeView::ShowOutputFile()
{
    const TRef<IFileRecorderTask> task = FocusedTask();
    if (!task)
        return;
    // The desktop's file manager on the file's folder.
    ShellOpen(QFileInfo(task->GetFilename()).absolutePath(), QString());
}
