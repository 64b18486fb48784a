/*
 * Shows the progress of a long operation that runs on the GUI thread, and lets the user cancel it.
 * The worker calls an indicator, which changes a TProgressTaskInfo in the window and then reaches
 * ProgressCalled; that call pumps events at intervals and turns a click on Cancel into an EAbort
 * thrown through the worker. A top-level indicator owns the window's course from StartTask to
 * TaskFinished, and sub-indicators each drive one tree node of the same window. An indicator
 * starts once, and its destructor is what finishes the task.
 */
#include "GUI/Windows/ProgressForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Tools/SignInForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A function-local static, so the source exists by its first use, whatever the order in which
// other globals are initialized. It starts out empty, which selects the built-in clock in
// ProgressTickCount.
TProgressTickSource& TickSource()
{
    static TProgressTickSource source;
    return source;
}

// Shortest time between two event pumps, in ticks of ProgressTickCount (milliseconds with the
// built-in clock). A worker that reports thousands of steps a second thus spends little time on
// events.
constexpr qint64 cPumpInterval = 100;

// Drops user input to every window but the progress window while the
// progress pumps events, so nothing re-enters the running operation.
class TProgressInputFilter final : public QObject
{
public:
    explicit TProgressInputFilter(QWidget* iWindow) : fWindow(iWindow) {}

    // Returning true swallows the event. Paint, timer and other non-input events pass for every
    // window, so the display keeps up during the pump.
    bool eventFilter(QObject* iReceiver, QEvent* iEvent) override
    {
        if (!IsInput(iEvent->type()) || !fWindow)
            return false;
        if (auto* widget = qobject_cast<QWidget*>(iReceiver))
            return widget->window() != fWindow;
        // Native input reaches the QWindow before Qt hands it to a widget, so the progress
        // window's own handle has to pass too, or its Cancel button would never see a click.
        if (auto* window = qobject_cast<QWindow*>(iReceiver))
            return window != fWindow->windowHandle();
        return false;
    }

private:
    static bool IsInput(QEvent::Type iType)
    {
        switch (iType) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        // Covers the title bar button of other windows as well: without it the user could close a
        // window that the running operation still uses.
        case QEvent::Close:
        case QEvent::Drop:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
        }
    }

    // Becomes null if the window is deleted during the pump; the filter then lets everything
    // through.
    QPointer<QWidget> fWindow;
};

QString FormatNumber(double iValue, int iDecimals)
{
    return QString::number(iValue, 'f', iDecimals);
}

TProgressTaskConfig ConfigOf(const QString& iTitle, TProgressRateMode iMode, qint64 iMax,
                             const QStringList& iItems = {})
{
    TProgressTaskConfig config;
    config.Title = iTitle;
    config.RateMode = iMode;
    config.MaxValue = iMax;
    config.Items = iItems;
    return config;
}

} // namespace

void SetProgressTickSource(TProgressTickSource iSource)
{
    TickSource() = std::move(iSource);
}

// An installed source replaces the clock entirely, and setting an empty one brings the clock back.
// The clock starts with the first call, so its values only serve for differences.
qint64 ProgressTickCount()
{
    if (TickSource())
        return TickSource()();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Never 0, which stands for "not yet".
    return clock.elapsed() + 1000000;
}

// Sets up the task's configuration, state, byte unit and start time. Position, messages and error
// count are left as they are in ioInfo.
void StartProgressTask(TProgressTaskInfo& ioInfo, const TProgressTaskConfig& iConfig, qint64 iNow)
{
    ioInfo.Config = iConfig;
    ioInfo.State = Progress::tsWorking;
    // The unit follows the maximum, not the position, so both numbers of a caption share it and it
    // stays the same throughout. A maximum of 524288 shows as "512 kB", one of 1572864 as "1.5
    // MB".
    if (iConfig.MaxValue < 1024) {
        ioInfo.RateUnit = Translated("bytes");
        ioInfo.RateFactor = 1;
        ioInfo.RateDecimals = 0;
    } else if (iConfig.MaxValue < 1048576) {
        ioInfo.RateUnit = Translated("kB");
        ioInfo.RateFactor = 1024;
        ioInfo.RateDecimals = 0;
    } else {
        ioInfo.RateUnit = Translated("MB");
        ioInfo.RateFactor = 1048576;
        ioInfo.RateDecimals = 1;
    }
    ioInfo.StartTimeTS = iNow;
}

// Builds the caption in two steps: first RemainString, then the text of the rate mode with
// RemainString appended. RemainString stays in ioInfo between calls, so a call without progress
// repeats the last estimate.
void UpdateRateCaption(TProgressTaskInfo& ioInfo, qint64 iNow)
{
    const TProgressTaskConfig& config = ioInfo.Config;
    // Without a maximum there is nothing to relate the position to, and the percentage below would
    // divide by zero.
    if (config.RateMode == rmNone || config.MaxValue == 0) {
        ioInfo.RateCaption.clear();
        return;
    }
    if (ioInfo.Position >= config.MaxValue) {
        ioInfo.RemainString = Translated("finished");
    } else if (ioInfo.Position == 0) {
        // No estimate is possible at position 0, which is also the divisor of the formula below.
        ioInfo.RemainString = Translated("wait");
    } else if (ioInfo.Position != ioInfo.LastPosition) {
        const double elapsed = double(iNow - ioInfo.StartTimeTS);
        // Assumes the rest runs at the average speed so far. At 25 of 100 after 10000 ms this
        // gives 10000 * 75 / 25 / 1000 = 30, shown as "30 seconds remaining".
        const double remaining =
            elapsed * double(config.MaxValue - ioInfo.Position) / double(ioInfo.Position) / 1000.0;
        // The unrounded value decides, so 59.6 s reads "60 seconds"; from a
        // minute on the time shows as a clock, which drops the fraction.
        QString time;
        if (remaining < 60.0) {
            time = Translated("%1 seconds").arg(qint64(std::nearbyint(std::max(0.0, remaining))));
        } else {
            // For example, 3725.9 s is cut to 3725 and shows as "01:02:05".
            const qint64 seconds = qint64(remaining);
            const qint64 hours = seconds / 3600;
            time = QStringLiteral("%1:%2:%3")
                       .arg(hours, 2, 10, QChar(u'0'))
                       .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
                       .arg(seconds % 60, 2, 10, QChar(u'0'));
        }
        ioInfo.RemainString = Translated("%1 remaining").arg(time);
        // Marks the position this estimate belongs to. Were the estimate redone at an unchanged
        // position, the growing elapsed time would make the remaining time count upwards.
        ioInfo.LastPosition = ioInfo.Position;
    }
    switch (config.RateMode) {
    case rmNormal:
        ioInfo.RateCaption = ioInfo.RemainString;
        // Returns instead of breaking, as the caption already is the remaining time and must not
        // get it appended again.
        return;
    case rmPercent:
        // 25 of 100 reads "25.0% done", followed by the remaining time.
        ioInfo.RateCaption = Translated("%1% done").arg(
            FormatNumber(double(ioInfo.Position) / double(config.MaxValue) * 100.0, 1));
        break;
    case rmNumber:
        ioInfo.RateCaption = Translated("%1 of %2").arg(ioInfo.Position).arg(config.MaxValue);
        break;
    case rmBytes:
        ioInfo.RateCaption =
            Translated("%1 of %2 %3")
                .arg(FormatNumber(double(ioInfo.Position) / double(ioInfo.RateFactor), ioInfo.RateDecimals),
                     FormatNumber(double(config.MaxValue) / double(ioInfo.RateFactor), ioInfo.RateDecimals),
                     ioInfo.RateUnit);
        break;
    default:
        return;
    }
    ioInfo.RateCaption += QStringLiteral(", ") + ioInfo.RemainString;
}

// ---- TProgressForm ----

KV_DEFINE_CLASS(TProgressForm, [](TClassInfoBuilder<TProgressForm>&) {})

TProgressForm::TProgressForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(400, 100);
    auto* layout = new QVBoxLayout(this);
    fRateLabel = new QLabel(this);
    layout->addWidget(fRateLabel);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    fCancelButton = new QPushButton(Translated("Cancel"), this);
    buttons->addWidget(fCancelButton);
    layout->addLayout(buttons);
    fBar = new QProgressBar(this);
    // QProgressBar counts in int while positions are qint64, so the bar has a fixed scale of
    // thousandths and UpdateDisplay converts to it.
    fBar->setRange(0, 1000);
    fBar->setTextVisible(false);
    fBar->setVisible(false);
    layout->addWidget(fBar);
    connect(fCancelButton, &QPushButton::clicked, this, [this] { CancelClicked(); });
    fRateTimer = new QTimer(this);
    fRateTimer->setInterval(100);
    // The timer fires only while events are processed, which during the operation means inside the
    // pump of ProgressCalled.
    connect(fRateTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::StartTask(const TProgressTaskConfig& iConfig)
{
    StartProgressTask(fMainTaskInfo, iConfig, ProgressTickCount());
    setWindowTitle(iConfig.Title);
    // Counts as a pump, so the first real one comes no sooner than cPumpInterval after the start.
    fLastPumpTS = ProgressTickCount();
    fRateTimer->start();
    UpdateDisplay();
}

// Brings label and bar in line with fMainTaskInfo without processing events, so it can run from
// the timer as well as from the setters.
void TProgressForm::UpdateDisplay()
{
    UpdateRateCaption(fMainTaskInfo, ProgressTickCount());
    const bool error = fMainTaskInfo.State == Progress::tsError;
    // An error with a message takes the place of the rate caption; an error without one leaves the
    // caption visible.
    fRateLabel->setText(error && !fMainTaskInfo.ResultMessage.isEmpty() ? fMainTaskInfo.ResultMessage
                                                                        : fMainTaskInfo.RateCaption);
    const qint64 maximum = fMainTaskInfo.Config.MaxValue;
    fBar->setVisible(maximum > 0);
    if (maximum > 0) {
        // Computed in double, so large byte counts cannot overflow when multiplied by 1000. A
        // position beyond the maximum counts as the maximum; 3 of 8 gives 375.
        const int position = int(std::lround(1000.0 * double(std::min(fMainTaskInfo.Position, maximum)) /
                                             double(maximum)));
        // Many steps fall on the same thousandth; the bar is touched only when its value really
        // changes.
        if (position != fLastBarPosition) {
            fLastBarPosition = position;
            fBar->setValue(position);
        }
    }
    TasksChanged();
}

void TProgressForm::TimerTick()
{
    UpdateDisplay();
}

void TProgressForm::SetPosition(qint64 iValue)
{
    fMainTaskInfo.Position = iValue;
    UpdateDisplay();
    // Comes last because it may throw EAbort; by then the new position is stored and shown.
    ProgressCalled();
}

void TProgressForm::StepIt()
{
    // Stops at the maximum, so surplus steps are harmless, and a task without a maximum stays at
    // 0. SetPosition has no such limit.
    if (fMainTaskInfo.Position < fMainTaskInfo.Config.MaxValue)
        ++fMainTaskInfo.Position;
    UpdateDisplay();
    ProgressCalled();
}

void TProgressForm::SetCurrentItem(const QString& iValue)
{
    fMainTaskInfo.CurrentItem = iValue;
    ProgressCalled();
}

void TProgressForm::SetResult(const QString& iValue)
{
    fMainTaskInfo.ResultMessage = iValue;
    ProgressCalled();
}

void TProgressForm::SetError(const QString& iValue)
{
    fMainTaskInfo.State = Progress::tsError;
    fMainTaskInfo.ResultMessage = iValue;
    // A count above zero is what keeps TaskFinished from closing the window under acNoErrors.
    fMainTaskInfo.ErrorCount = 1;
    UpdateDisplay();
    ProgressCalled();
}

// The point where a running operation lets the window live and where it can be cancelled. Callers
// must expect EAbort from it and have their own state in order before the call.
void TProgressForm::ProgressCalled()
{
    if (fAborted || fFinished)
        return;
    const qint64 now = ProgressTickCount();
    if (now - fLastPumpTS < cPumpInterval)
        return;
    // Set before the pump, so a progress call made by an event handler inside it returns at the
    // interval check instead of pumping again right away.
    fLastPumpTS = now;
    {
        TProgressInputFilter filter(this);
        qApp->installEventFilter(&filter);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&filter);
    }
    // Checked after the pump, since that is when the click on Cancel arrives. fAborted is set
    // before the throw, so calls made while the stack unwinds, such as those from indicator
    // destructors, return at the top and do not throw a second time.
    if (fCanceled) {
        fAborted = true;
        throw EAbort(Translated("Operation canceled"));
    }
}

// Ends the task and decides what becomes of the window. A cancelled task always closes it;
// otherwise acAlways closes it, and acNoErrors does so when no error was counted, including those
// of sub-tasks.
void TProgressForm::TaskFinished(TAutoClose iAutoClose)
{
    // Comes first, so no later progress call pumps events or throws.
    fFinished = true;
    fRateTimer->stop();
    if (fMainTaskInfo.State != Progress::tsError)
        fMainTaskInfo.State = Progress::tsCompleted;
    fMainTaskInfo.EndTimeTS = ProgressTickCount();
    UpdateDisplay();
    if (fCanceled || iAutoClose == acAlways || (iAutoClose == acNoErrors && fMainTaskInfo.ErrorCount == 0)) {
        hide();
        // Deferred deletion, because the call may come from within one of the form's own events;
        // the object goes once control is back in an event loop.
        deleteLater();
        return;
    }
    // From here on no indicator drives the window. It stays open for the user to read, and the
    // Close button or closing the window deletes it.
    fAbandoned = true;
    fCancelButton->setText(Translated("Close"));
}

void TProgressForm::CancelClicked()
{
    if (fAbandoned) {
        hide();
        deleteLater();
        return;
    }
    // Only sets a flag: this runs inside the pump, and the exception has to be thrown from
    // ProgressCalled after event processing has returned.
    fCanceled = true;
}

// The inherited reject is not called, as it would hide the dialog while the operation is still
// running.
void TProgressForm::reject()
{
    // Escape is Cancel; the window is closed by its owner.
    CancelClicked();
}

void TProgressForm::closeEvent(QCloseEvent* iEvent)
{
    if (fAbandoned) {
        iEvent->accept();
        deleteLater();
        return;
    }
    // While the task runs, a close request is a cancel request; the window stays until
    // TaskFinished decides.
    fCanceled = true;
    iEvent->ignore();
}

// ---- TProgressWithItemsForm ----

KV_DEFINE_CLASS(TProgressWithItemsForm, [](TClassInfoBuilder<TProgressWithItemsForm>&) {})

namespace {

constexpr int cKindRole = Qt::UserRole + 1;
constexpr int cKindItemLine = 0;
constexpr int cKindTask = 1;

// States without a case of their own, such as tsPrepared, get the plain file icon.
QIcon StateIcon(Progress::TProgressTaskState iState)
{
    const QStyle* style = QApplication::style();
    switch (iState) {
    case Progress::tsWorking:
        return style->standardIcon(QStyle::SP_BrowserReload);
    case Progress::tsCompleted:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case Progress::tsError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

} // namespace

TProgressWithItemsForm::TProgressWithItemsForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TProgressForm(iOwner, iContext, iInstance)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setSizeGripEnabled(true);
    fTasks = new QTreeWidget(this);
    fTasks->setColumnCount(2);
    fTasks->setHeaderHidden(true);
    fTasks->header()->setStretchLastSection(true);
    // Relies on the base constructor having installed a QVBoxLayout. The tree goes above the
    // label, and its stretch of 1 gives it the extra height when the window grows.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, fTasks, 1);
    resize(500, 300);
}

TProgressWithItemsForm::~TProgressWithItemsForm() = default;

// The item lines get no entry in fNodeTasks, so TaskOf returns null for them and the update
// methods pass them by.
void TProgressWithItemsForm::StartTask(const TProgressTaskConfig& iConfig)
{
    TProgressForm::StartTask(iConfig);
    for (const QString& line : iConfig.Items) {
        auto* node = new QTreeWidgetItem(fTasks, {line});
        node->setData(0, cKindRole, cKindItemLine);
        node->setIcon(0, StateIcon(Progress::tsPrepared));
    }
}

// Adds a running task below iParent, or at the top level when iParent is null. The returned node
// is the key for all later calls about this task and stays valid until FinishNode removes it or an
// ancestor.
QTreeWidgetItem* TProgressWithItemsForm::AddTask(QTreeWidgetItem* iParent, const TProgressTaskConfig& iConfig)
{
    QScrollBar* scroll = fTasks->verticalScrollBar();
    // Measured before the node is added, since that changes the scroll range. The list follows new
    // tasks only if it was at its end, so a user who has scrolled up keeps the place.
    const bool showedEnd = scroll->value() >= scroll->maximum();
    auto* node = iParent ? new QTreeWidgetItem(iParent) : new QTreeWidgetItem(fTasks);
    node->setData(0, cKindRole, cKindTask);
    TProgressTaskInfo& info = fNodeTasks[node];
    StartProgressTask(info, iConfig, ProgressTickCount());
    if (iParent)
        iParent->setExpanded(true);
    UpdateNode(node);
    if (showedEnd)
        fTasks->scrollToItem(node);
    return node;
}

// The pointer leads into fNodeTasks; callers look it up afresh for each use and do not keep it
// across calls that add or remove tasks.
TProgressTaskInfo* TProgressWithItemsForm::TaskOf(QTreeWidgetItem* iNode)
{
    const auto found = fNodeTasks.find(iNode);
    return found == fNodeTasks.end() ? nullptr : &*found;
}

void TProgressWithItemsForm::UpdateNode(QTreeWidgetItem* iNode)
{
    TProgressTaskInfo* info = TaskOf(iNode);
    if (!info)
        return;
    UpdateRateCaption(*info, ProgressTickCount());
    iNode->setText(0, info->Config.Title);
    // While working, the current item takes precedence over the rate caption; in the other states
    // the result message is shown, even if empty.
    const QString status = info->State == Progress::tsWorking
                               ? (info->CurrentItem.isEmpty() ? info->RateCaption : info->CurrentItem)
                               : info->ResultMessage;
    iNode->setText(1, status);
    iNode->setIcon(0, StateIcon(info->State));
}

void TProgressWithItemsForm::NodeError(QTreeWidgetItem* iNode, const QString& iMessage)
{
    TProgressTaskInfo* info = TaskOf(iNode);
    if (!info)
        return;
    info->State = Progress::tsError;
    info->ResultMessage = iMessage;
    // The error counts for the node and all its ancestors, but only the node itself changes to
    // tsError. With an error in a child of A, both the child and A reach 1, so A also stays
    // visible under acNoErrors.
    for (QTreeWidgetItem* node = iNode; node; node = node->parent())
        if (TProgressTaskInfo* task = TaskOf(node))
            ++task->ErrorCount;
    ++MainTask().ErrorCount;
    UpdateNode(iNode);
}

// Either removes the node with its whole subtree or leaves it in the list with its final state.
void TProgressWithItemsForm::FinishNode(QTreeWidgetItem* iNode, TAutoClose iAutoClose)
{
    TProgressTaskInfo* info = TaskOf(iNode);
    if (!info)
        return;
    if (iAutoClose == acAlways || (iAutoClose == acNoErrors && info->ErrorCount == 0)) {
        // Sub-tasks go with their node.
        std::function<void(QTreeWidgetItem*)> forget = [&](QTreeWidgetItem* iItem) {
            // Deleting a QTreeWidgetItem deletes its children too. Their entries have to leave
            // fNodeTasks first, or the next TimerTick would update nodes that no longer exist.
            fNodeTasks.remove(iItem);
            for (int child = 0; child < iItem->childCount(); ++child)
                forget(iItem->child(child));
        };
        forget(iNode);
        delete iNode;
        return;
    }
    // A failed task keeps its error state and icon when it finishes.
    if (info->State != Progress::tsError)
        info->State = Progress::tsCompleted;
    info->EndTimeTS = ProgressTickCount();
    UpdateNode(iNode);
}

void TProgressWithItemsForm::TasksChanged()
{
    fTasks->viewport()->update();
}

void TProgressWithItemsForm::TimerTick()
{
    TProgressForm::TimerTick();
    // UpdateNode neither adds nor removes entries, which keeps the iterator valid.
    for (auto node = fNodeTasks.begin(); node != fNodeTasks.end(); ++node)
        UpdateNode(node.key());
}

// ---- TBaseProgressFormIndicator ----

TBaseProgressFormIndicator::TBaseProgressFormIndicator(IInstanceData* iInstance, IInterface* iContext, QString iTitle,
                                                       bool iAllowSubIndicator, TAutoClose iAutoClose)
    : fInstance(iInstance)
    , fContext(iContext)
    , fTitle(std::move(iTitle))
    , fAllowSubIndicator(iAllowSubIndicator)
    , fAutoClose(iAutoClose)
{
}

TBaseProgressFormIndicator::~TBaseProgressFormIndicator() = default;

// Without rate mode and maximum, the window shows neither caption nor bar. The returned reference
// keeps the indicator alive, and releasing the last one finishes the task through the destructor.
TRef<IProgressIndicatorAccess> TBaseProgressFormIndicator::StartProgress()
{
    StartTask(ConfigOf(fTitle, rmNone, 0), false);
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<IProgressIndicatorAccess> TBaseProgressFormIndicator::StartProgressWithCount(qint64 iCount,
                                                                                  TProgressRateMode iRateMode)
{
    StartTask(ConfigOf(fTitle, iRateMode, iCount), false);
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<IProgressIndicatorAccess> TBaseProgressFormIndicator::StartProgressWithItems(IStrings* iItems)
{
    const QStringList items = iItems ? iItems->ToStringArray() : QStringList();
    // The number of items is the maximum, so the worker calls StepIt once per item; after the
    // first of three the caption starts with "1 of 3". A null list acts like an empty one, which
    // leaves no bar.
    StartTask(ConfigOf(fTitle, rmNumber, items.size(), items), false);
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<ISimpleProgressIndicatorAccess> TBaseProgressFormIndicator::StartSimpleProgress(qint64 iMax,
                                                                                     TProgressRateMode iRateMode)
{
    // The true asks for the simple form; the other start methods ask for the one with a task tree.
    StartTask(ConfigOf(fTitle, iRateMode, iMax), true);
    return TRef<ISimpleProgressIndicatorAccess>(this);
}

TRef<IProgressIndicator> TBaseProgressFormIndicator::CreateProgressIndicator(const QString& iTitle,
                                                                             bool iAllowSubIndicator,
                                                                             TAutoClose iAutoClose)
{
    // Before the start, or with a simple window, there is no tree to add a node to. The caller
    // then gets a dummy, so it can report progress without checking for null.
    if (!fAllowSubIndicator || !ItemsForm())
        return MakeRef<TDummyProgressIndicator>();
    // The sub-indicator holds a reference to this one, so the parent's node and window outlast its
    // own work.
    return MakeRef<TSubProgressFormIndicator>(TRef<TBaseProgressFormIndicator>(this), iTitle, iAllowSubIndicator,
                                              iAutoClose, fInstance);
}

TAbortRetryIgnore TBaseProgressFormIndicator::QueryAbortRetryIgnore(const QString& iMessage)
{
    switch (QMessageBox::warning(ItemsForm(), QString(), iMessage,
                                 QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore)) {
    case QMessageBox::Abort:
        return ariAbort;
    case QMessageBox::Retry:
        return ariRetry;
    case QMessageBox::Ignore:
        return ariIgnore;
    default:
        throw Exception(QStringLiteral("Unexpected dialog result"));
    }
}

// ---- TProgressFormIndicator ----

TProgressFormIndicator::TProgressFormIndicator(QWidget* iOwner, bool iAllowSubIndicator, TAutoClose iAutoClose,
                                               const QString& iTitle, IInterface* iContext, IInstanceData* iInstance)
    : TBaseProgressFormIndicator(iInstance, iContext, iTitle, iAllowSubIndicator, iAutoClose)
    , fOwner(iOwner)
{
    if (iOwner) {
        fParentForm = iOwner->window();
        // With two indicators on one window, the inner one finds it already disabled and remembers
        // that, so only the outer one enables it again.
        fParentWasEnabled = fParentForm->isEnabled();
        fParentForm->setEnabled(false);
    }
}

TProgressFormIndicator::~TProgressFormIndicator()
{
    // The owner is enabled before the progress window hides, so activation can return to it.
    if (fParentForm && fParentWasEnabled)
        fParentForm->setEnabled(true);
    if (fForm)
        fForm->TaskFinished(fAutoClose);
}

TProgressWithItemsForm* TProgressFormIndicator::ItemsForm() const
{
    return fItemsForm.data();
}

void TProgressFormIndicator::StartTask(const TProgressTaskConfig& iConfig, bool iSimple)
{
    if (fStarted)
        throw Exception(QStringLiteral("Progress already started"));
    // Set before the window is created, so even a start that fails cannot be repeated.
    fStarted = true;
    // A window of its own: a child of the disabled window would be disabled with it.
    TProgressForm* form = iSimple ? new TProgressForm(nullptr, nullptr, fInstance)
                                  : new TProgressWithItemsForm(nullptr, nullptr, fInstance);
    fForm = form;
    if (!iSimple)
        fItemsForm = static_cast<TProgressWithItemsForm*>(form);
    if (fParentForm) {
        // Forces creation of the native window; before that windowHandle() is null. The transient
        // parent then keeps the window above the owner, which it is not a child of.
        form->winId();
        if (fParentForm->windowHandle())
            form->windowHandle()->setTransientParent(fParentForm->windowHandle());
    }
    // Runs before show(), so the window appears with its title, caption and item lines in place.
    form->StartTask(iConfig);
    form->show();
}

void TProgressFormIndicator::SetResult(const QString& iValue)
{
    if (fForm)
        fForm->SetResult(iValue);
}

void TProgressFormIndicator::SetError(const QString& iValue)
{
    // An error may be reported before any progress has started; starting one gives it a window to
    // appear in.
    if (!fStarted)
        StartProgress();
    if (fForm)
        fForm->SetError(iValue);
}

void TProgressFormIndicator::SetCurrentItem(const QString& iValue)
{
    if (fForm)
        fForm->SetCurrentItem(iValue);
}

void TProgressFormIndicator::SetPosition(qint64 iValue)
{
    if (fForm)
        fForm->SetPosition(iValue);
}

void TProgressFormIndicator::StepIt()
{
    if (fForm)
        fForm->StepIt();
}

// ---- TSubProgressFormIndicator ----

TSubProgressFormIndicator::TSubProgressFormIndicator(TRef<TBaseProgressFormIndicator> iParent, const QString& iTitle,
                                                     bool iAllowSubIndicator, TAutoClose iAutoClose,
                                                     IInstanceData* iInstance)
    : TBaseProgressFormIndicator(iInstance, nullptr, iTitle, iAllowSubIndicator, iAutoClose)
    , fParent(std::move(iParent))
    , fForm(fParent->ItemsForm())
    , fParentNode(fParent->Node())
{
}

// Finishes the node first, then steps the parent, which may pump events. The step counts even if
// this sub-task never started, and EAbort is caught because an exception leaving a destructor ends
// the program.
TSubProgressFormIndicator::~TSubProgressFormIndicator()
{
    if (fForm && fNode)
        fForm->FinishNode(fNode, fAutoClose);
    // The parent counts its finished sub-tasks; an abort stops there.
    try {
        fParent->StepIt();
    } catch (const EAbort&) {
    }
}

TProgressTaskInfo* TSubProgressFormIndicator::Task() const
{
    // Null before the start and once the window is gone; the setters then skip their change but
    // still go through Called.
    return fForm && fNode ? fForm->TaskOf(fNode) : nullptr;
}

// The flag for a simple window is ignored, as a sub-task is a tree node either way. A null parent
// node puts it at the top level.
void TSubProgressFormIndicator::StartTask(const TProgressTaskConfig& iConfig, bool)
{
    if (fStarted)
        throw Exception(QStringLiteral("Progress already started"));
    fStarted = true;
    if (fForm)
        fNode = fForm->AddTask(fParentNode, iConfig);
    Called();
}

// Every change ends here: the node is refreshed first, so the pump that may follow paints the new
// text. EAbort can come out of this call, which is why the setters store their value before it.
void TSubProgressFormIndicator::Called()
{
    if (fForm && fNode)
        fForm->UpdateNode(fNode);
    if (fForm)
        fForm->ProgressCalled();
}

void TSubProgressFormIndicator::SetResult(const QString& iValue)
{
    if (TProgressTaskInfo* task = Task())
        task->ResultMessage = iValue;
    Called();
}

void TSubProgressFormIndicator::SetError(const QString& iValue)
{
    if (!fStarted)
        StartProgress();
    // NodeError also raises the error counts of the enclosing tasks, which setting the state
    // through Task() would not do.
    if (fForm && fNode)
        fForm->NodeError(fNode, iValue);
    Called();
}

void TSubProgressFormIndicator::SetCurrentItem(const QString& iValue)
{
    if (TProgressTaskInfo* task = Task())
        task->CurrentItem = iValue;
    Called();
}

void TSubProgressFormIndicator::SetPosition(qint64 iValue)
{
    if (TProgressTaskInfo* task = Task())
        task->Position = iValue;
    Called();
}

void TSubProgressFormIndicator::StepIt()
{
    if (TProgressTaskInfo* task = Task())
        if (task->Position < task->Config.MaxValue)
            ++task->Position;
    Called();
}
