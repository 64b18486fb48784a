#include "GUI/Windows/ProgressForm.h"

#include "GUI/GUITestSupport.h"
#include "GUI/Tools/SignInForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

class ProgressFormTest : public testing::Test
{
protected:
    ProgressFormTest()
    {
        SetProgressTickSource([this] { return fNow; });
    }
    ~ProgressFormTest() override
    {
        SetProgressTickSource({});
        QCoreApplication::processEvents();
    }

    TRef<TProgressFormIndicator> NewIndicator(TAutoClose iAutoClose, bool iAllowSub = false, QWidget* iOwner = nullptr)
    {
        return MakeRef<TProgressFormIndicator>(iOwner, iAllowSub, iAutoClose, QStringLiteral("Working"), nullptr,
                                               &fTest.Instance());
    }
    // Lets a deleteLater happen (outside an event loop only posted deletions run them).
    static bool Gone(const QPointer<TProgressForm>& iForm)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return iForm.isNull();
    }

    TGUITestInstance fTest;
    qint64 fNow = 1000000;
};

TEST_F(ProgressFormTest, RateCaptions)
{
    struct TCase
    {
        const char* Name;
        TProgressRateMode Mode;
        qint64 Max;
        qint64 Position;
        qint64 Elapsed;
        const char* Caption;
    };
    const QList<TCase> cases{
        {"megabytes with one decimal", rmBytes, 5000000, 1048576, 1000, "1.0 of 4.8 MB, 4 seconds remaining"},
        {"kilobytes", rmBytes, 10240, 5120, 2000, "5 of 10 kB, 2 seconds remaining"},
        {"whole bytes", rmBytes, 1000, 500, 10000, "500 of 1000 bytes, 10 seconds remaining"},
        {"percent", rmPercent, 200, 50, 1000, "25.0% done, 3 seconds remaining"},
        {"number finished", rmNumber, 10, 10, 5000, "10 of 10, finished"},
        {"nothing done yet", rmNormal, 10, 0, 5000, "wait"},
        {"59.4 seconds", rmNormal, 101, 1, 594, "59 seconds remaining"},
        {"59.6 seconds are counted in seconds", rmNormal, 101, 1, 596, "60 seconds remaining"},
        {"a minute and more reads as a clock", rmNormal, 101, 1, 604, "00:01:00 remaining"},
        {"over an hour, fractions dropped", rmNormal, 2, 1, 3725600, "01:02:05 remaining"},
        {"no rate", rmNone, 10, 5, 1000, ""},
        {"no maximum", rmNumber, 0, 5, 1000, ""},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TProgressTaskInfo info;
        TProgressTaskConfig config;
        config.RateMode = row.Mode;
        config.MaxValue = row.Max;
        StartProgressTask(info, config, 1000);
        info.Position = row.Position;
        UpdateRateCaption(info, 1000 + row.Elapsed);
        EXPECT_EQ(info.RateCaption, QString::fromUtf8(row.Caption));
    }
}

TEST_F(ProgressFormTest, AnUnchangedPositionKeepsItsEstimate)
{
    TProgressTaskInfo info;
    TProgressTaskConfig config;
    config.RateMode = rmNormal;
    config.MaxValue = 2;
    StartProgressTask(info, config, 0);
    info.Position = 1;
    UpdateRateCaption(info, 10000);
    EXPECT_EQ(info.RateCaption, QStringLiteral("10 seconds remaining"));
    UpdateRateCaption(info, 50000);
    EXPECT_EQ(info.RateCaption, QStringLiteral("10 seconds remaining"));
}

TEST_F(ProgressFormTest, NoErrorsClosesTheWindowAnErrorKeepsItOpenWithClose)
{
    QPointer<TProgressForm> form;
    {
        const TRef<TProgressFormIndicator> indicator = NewIndicator(acNoErrors);
        const TRef<IProgressIndicatorAccess> access = indicator->StartProgressWithCount(3, rmNumber);
        form = indicator->Form();
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Working"));
        access->SetError(QStringLiteral("Disk full"));
        EXPECT_THROW(indicator->StartProgress(), Exception);
    }
    ASSERT_FALSE(Gone(form));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->IsAbandoned());
    EXPECT_EQ(form->CancelButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(form->RateLabel()->text(), QStringLiteral("Disk full"));
    form->CancelButton()->click();
    EXPECT_TRUE(Gone(form));

    {
        const TRef<TProgressFormIndicator> indicator = NewIndicator(acNoErrors);
        QueryForced<ISimpleProgressIndicatorAccess>(indicator->StartProgressWithCount(3, rmNumber).Get())->SetPosition(3);
        form = indicator->Form();
    }
    EXPECT_TRUE(Gone(form));
}

TEST_F(ProgressFormTest, SetErrorWithoutAStartOpensATaskWindow)
{
    const TRef<TProgressFormIndicator> indicator = NewIndicator(acNever);
    indicator->SetError(QStringLiteral("Not found"));
    ASSERT_TRUE(indicator->Form());
    EXPECT_TRUE(indicator->ItemsForm());
    EXPECT_EQ(indicator->Form()->MainTask().State, Progress::tsError);
    EXPECT_EQ(indicator->Form()->MainTask().ErrorCount, 1);
}

TEST_F(ProgressFormTest, CancelRaisesAbortAtTheFirstProgressCallAfterTheInterval)
{
    QPointer<TProgressForm> form;
    {
        const TRef<TProgressFormIndicator> indicator = NewIndicator(acNever);
        const TRef<ISimpleProgressIndicatorAccess> access = indicator->StartSimpleProgress(100, rmPercent);
        form = indicator->Form();
        form->CancelButton()->click();
        fNow += 50;
        EXPECT_NO_THROW(access->SetPosition(10));
        fNow += 49;
        EXPECT_NO_THROW(access->StepIt());
        fNow += 1;
        EXPECT_THROW(access->SetPosition(20), EAbort);
        // Aborted once: later calls go through.
        fNow += 500;
        EXPECT_NO_THROW(access->SetPosition(30));
    }
    // A cancelled task closes even with acNever.
    EXPECT_TRUE(Gone(form));
}

TEST_F(ProgressFormTest, FinishedSubTasksStepTheirParent)
{
    const TRef<TProgressFormIndicator> indicator = NewIndicator(acNever, true);
    const TRef<IProgressIndicatorAccess> access = indicator->StartProgressWithCount(2, rmNumber);
    TProgressWithItemsForm* form = indicator->ItemsForm();
    ASSERT_TRUE(form);
    {
        const TRef<IProgressIndicator> first = access->CreateProgressIndicator(QStringLiteral("One"), false, acAlways);
        QueryForced<ISimpleProgressIndicatorAccess>(first->StartProgressWithCount(5, rmNumber).Get())->SetPosition(5);
        EXPECT_EQ(form->Tasks()->topLevelItemCount(), 1);
    }
    EXPECT_EQ(form->Tasks()->topLevelItemCount(), 0);
    {
        const TRef<IProgressIndicator> second = access->CreateProgressIndicator(QStringLiteral("Two"), false, acNoErrors);
        second->StartProgress()->SetError(QStringLiteral("Bad file"));
    }
    // Kept with its error, which the main task counts too.
    ASSERT_EQ(form->Tasks()->topLevelItemCount(), 1);
    EXPECT_EQ(form->Tasks()->topLevelItem(0)->text(1), QStringLiteral("Bad file"));
    EXPECT_EQ(form->MainTask().ErrorCount, 1);
    form->UpdateDisplay();
    EXPECT_EQ(form->MainTask().RateCaption, QStringLiteral("2 of 2, finished"));
    // Without sub-indicators a sub-task shows nothing.
    const TRef<TProgressFormIndicator> flat = NewIndicator(acAlways, false);
    const TRef<IProgressIndicatorAccess> flatAccess = flat->StartProgress();
    EXPECT_TRUE(Supports<TDummyProgressIndicator>(
        flatAccess->CreateProgressIndicator(QStringLiteral("x"), false, acAlways).Get()));
}

TEST_F(ProgressFormTest, TheTaskListFollowsNewTasksOnlyWhileItShowsTheEnd)
{
    TProgressWithItemsForm form(nullptr, nullptr, &fTest.Instance());
    form.resize(400, 200);
    form.show();
    TProgressTaskConfig config;
    config.Title = QStringLiteral("Task");
    for (int k = 0; k < 50; ++k)
        form.AddTask(nullptr, config);
    QCoreApplication::processEvents();
    QScrollBar* scroll = form.Tasks()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    scroll->setValue(0);
    form.AddTask(nullptr, config);
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->value(), 0);
    scroll->setValue(scroll->maximum());
    form.AddTask(nullptr, config);
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->value(), scroll->maximum());
}

TEST_F(ProgressFormTest, PumpingLetsNoInputReachOtherWindows)
{
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    owner.show();
    other.show();
    {
        const TRef<TProgressFormIndicator> indicator = NewIndicator(acAlways, false, edit);
        EXPECT_FALSE(owner.isEnabled());
        const TRef<ISimpleProgressIndicatorAccess> access = indicator->StartSimpleProgress(10, rmNumber);
        QCoreApplication::postEvent(otherEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        fNow += 100;
        access->SetPosition(1);
        EXPECT_TRUE(otherEdit->text().isEmpty());
    }
    EXPECT_TRUE(owner.isEnabled());
    QCoreApplication::postEvent(otherEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::processEvents();
    EXPECT_EQ(otherEdit->text(), QStringLiteral("a"));
}

} // namespace
