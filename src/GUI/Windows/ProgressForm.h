#pragma once

// Progress windows and the indicators that feed them (the GUI's
// IProgressIndicator, Foundation/ProgressIndicator.h).
//
// The operations run on the GUI thread and report through the indicator;
// the window is kept alive from inside the progress calls: at most every
// 100 ms pending events are processed, so the window repaints and Cancel
// can be pressed, and a Cancel pressed meanwhile raises EAbort out of the
// progress call into the operation. While events are processed this way,
// user input to every other window is dropped (and the window the
// indicator belongs to is disabled), so no handler can start another
// operation inside the running one.
//
// TProgressForm shows one bar; TProgressWithItemsForm adds a tree of
// sub-tasks (TSubProgressFormIndicator), each stepping its parent by one when
// it is released. Releasing the last reference of a TProgressFormIndicator
// finishes the window's task with its auto-close mode: acAlways closes,
// acNoErrors closes unless an error was set (then Cancel reads "Close"),
// acNever stays open.
//
// GUI thread only.

#include "Foundation/Interface.h"
#include "Foundation/ProgressIndicator.h"
#include "GUI/ProgressTypes.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

struct TProgressTaskConfig
{
    QString Title;
    TProgressRateMode RateMode = rmNone;
    qint64 MaxValue = 0;
    QStringList Items;
};

struct TProgressTaskInfo
{
    TProgressTaskConfig Config;
    Progress::TProgressTaskState State = Progress::tsPrepared;
    qint64 StartTimeTS = 0;
    qint64 EndTimeTS = 0;
    qint64 Position = 0;
    qint64 LastPosition = 0;
    QString RateUnit;
    qint64 RateFactor = 1;
    // Decimals of the byte counts.
    int RateDecimals = 0;
    QString RateCaption;
    QString RemainString;
    QString CurrentItem;
    QString ResultMessage;
    int ErrorCount = 0;
};

// The millisecond clock of the progress windows; tests set their own
// (empty restores the steady clock).
using TProgressTickSource = std::function<qint64()>;
void SetProgressTickSource(TProgressTickSource iSource);
qint64 ProgressTickCount();

// A task's start: the config, working, the byte unit of its maximum.
void StartProgressTask(TProgressTaskInfo& ioInfo, const TProgressTaskConfig& iConfig, qint64 iNow);
// Recomputes RemainString (when the position moved) and RateCaption.
void UpdateRateCaption(TProgressTaskInfo& ioInfo, qint64 iNow);

class TProgressForm : public TBaseInstanceForm
{
    KV_CLASS(TProgressForm, TBaseInstanceForm)

public:
    TProgressForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TProgressForm() override;

    virtual void StartTask(const TProgressTaskConfig& iConfig);
    void SetPosition(qint64 iValue);
    void StepIt();
    void SetCurrentItem(const QString& iValue);
    void SetResult(const QString& iValue);
    void SetError(const QString& iValue);
    // Ends the main task: the window goes (deleteLater) or stays with Close.
    void TaskFinished(TAutoClose iAutoClose);

    // After every progress call: processes events at most every 100 ms and
    // raises EAbort when Cancel was pressed meanwhile.
    void ProgressCalled();

    TProgressTaskInfo& MainTask() { return fMainTaskInfo; }
    bool IsCanceled() const { return fCanceled; }
    bool IsAbandoned() const { return fAbandoned; }
    QPushButton* CancelButton() const { return fCancelButton; }
    QLabel* RateLabel() const { return fRateLabel; }
    QProgressBar* Bar() const { return fBar; }
    // The top-level window whose input the pumping lets through.
    void UpdateDisplay();

protected:
    // Updates the task tree; nothing in the simple window.
    virtual void TasksChanged() {}
    virtual void TimerTick();
    void closeEvent(QCloseEvent* iEvent) override;
    void reject() override;

private:
    void CancelClicked();

    TProgressTaskInfo fMainTaskInfo;
    QProgressBar* fBar = nullptr;
    QPushButton* fCancelButton = nullptr;
    QLabel* fRateLabel = nullptr;
    QTimer* fRateTimer = nullptr;
    bool fCanceled = false;
    bool fAborted = false;
    bool fAbandoned = false;
    bool fFinished = false;
    qint64 fLastPumpTS = 0;
    int fLastBarPosition = -1;
};

class TProgressWithItemsForm : public TProgressForm
{
    KV_CLASS(TProgressWithItemsForm, TProgressForm)

public:
    TProgressWithItemsForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TProgressWithItemsForm() override;

    void StartTask(const TProgressTaskConfig& iConfig) override;

    QTreeWidget* Tasks() const { return fTasks; }
    // A new task node, last under iParent (null: the top); the view follows
    // it when it showed the end.
    QTreeWidgetItem* AddTask(QTreeWidgetItem* iParent, const TProgressTaskConfig& iConfig);
    TProgressTaskInfo* TaskOf(QTreeWidgetItem* iNode);
    void NodeError(QTreeWidgetItem* iNode, const QString& iMessage);
    // Deletes the node or keeps it finished.
    void FinishNode(QTreeWidgetItem* iNode, TAutoClose iAutoClose);
    void UpdateNode(QTreeWidgetItem* iNode);

protected:
    void TasksChanged() override;
    void TimerTick() override;

private:
    QTreeWidget* fTasks = nullptr;
    QHash<QTreeWidgetItem*, TProgressTaskInfo> fNodeTasks;
};

// The indicators. Every Start and Create returns the object itself.
class TBaseProgressFormIndicator : public TRefCounted,
                                   public IProgressIndicator,
                                   public IProgressIndicatorAccess,
                                   public ISimpleProgressIndicatorAccess,
                                   public IProgressIndicatorProvider
{
public:
    TRef<IProgressIndicatorAccess> StartProgress() override;
    TRef<IProgressIndicatorAccess> StartProgressWithCount(qint64 iCount, TProgressRateMode iRateMode) override;
    TRef<IProgressIndicatorAccess> StartProgressWithItems(IStrings* iItems) override;
    TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64 iMax, TProgressRateMode iRateMode) override;
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                     TAutoClose iAutoClose) override;
    TAbortRetryIgnore QueryAbortRetryIgnore(const QString& iMessage) override;

    // The window of the indicator (null before the start or after it went).
    virtual TProgressWithItemsForm* ItemsForm() const = 0;
    // The node sub-tasks hang under (null: the top).
    virtual QTreeWidgetItem* Node() const = 0;

protected:
    TBaseProgressFormIndicator(IInstanceData* iInstance, IInterface* iContext, QString iTitle,
                               bool iAllowSubIndicator, TAutoClose iAutoClose);
    ~TBaseProgressFormIndicator() override;

    // Raises Exception "Progress already started" the second time.
    virtual void StartTask(const TProgressTaskConfig& iConfig, bool iSimple) = 0;

    IInstanceData* const fInstance;
    IInterface* const fContext;
    const QString fTitle;
    const bool fAllowSubIndicator;
    const TAutoClose fAutoClose;
    bool fStarted = false;
};

class TProgressFormIndicator final : public TBaseProgressFormIndicator
{
public:
    // Disables iOwner's window until the indicator goes.
    TProgressFormIndicator(QWidget* iOwner, bool iAllowSubIndicator, TAutoClose iAutoClose, const QString& iTitle,
                           IInterface* iContext, IInstanceData* iInstance);

    void SetResult(const QString& iValue) override;
    void SetError(const QString& iValue) override;
    void SetCurrentItem(const QString& iValue) override;
    void SetPosition(qint64 iValue) override;
    void StepIt() override;

    TProgressForm* Form() const { return fForm.data(); }
    TProgressWithItemsForm* ItemsForm() const override;
    QTreeWidgetItem* Node() const override { return nullptr; }

protected:
    ~TProgressFormIndicator() override;
    void StartTask(const TProgressTaskConfig& iConfig, bool iSimple) override;

private:
    QPointer<QWidget> fOwner;
    QPointer<QWidget> fParentForm;
    bool fParentWasEnabled = false;
    QPointer<TProgressForm> fForm;
    QPointer<TProgressWithItemsForm> fItemsForm;
};

class TSubProgressFormIndicator final : public TBaseProgressFormIndicator
{
public:
    TSubProgressFormIndicator(TRef<TBaseProgressFormIndicator> iParent, const QString& iTitle,
                              bool iAllowSubIndicator, TAutoClose iAutoClose, IInstanceData* iInstance);

    void SetResult(const QString& iValue) override;
    void SetError(const QString& iValue) override;
    void SetCurrentItem(const QString& iValue) override;
    void SetPosition(qint64 iValue) override;
    void StepIt() override;

    TProgressWithItemsForm* ItemsForm() const override { return fForm.data(); }
    QTreeWidgetItem* Node() const override { return fNode; }

protected:
    ~TSubProgressFormIndicator() override;
    void StartTask(const TProgressTaskConfig& iConfig, bool iSimple) override;

private:
    // The node's task, or null.
    TProgressTaskInfo* Task() const;
    void Called();

    TRef<TBaseProgressFormIndicator> fParent;
    QPointer<TProgressWithItemsForm> fForm;
    QTreeWidgetItem* fParentNode = nullptr;
    QTreeWidgetItem* fNode = nullptr;
};
