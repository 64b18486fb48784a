/*
 * Drives the time dialog through its pickers and its two click handlers, and reads the outcome
 * from the instance's time correction.
 */
#include "GUI/Windows/AdjustTimeForm.h"

#include "GUI/GUITestSupport.h"

#include <QDateEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

TEST(AdjustTimeFormTest, SetMakesThePickedMomentTheInternalTimeAndResetClearsIt)
{
    TGUITestInstance test;
    test.Instance().SetNow(TDateTime::Encode({2024, 5, 6, 23, 15, 30, 0}));
    TAdjustTimeForm form(nullptr, &test.Instance());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adjust Internal Time"));
    // The pickers start at the internal time.
    EXPECT_EQ(form.DatePicker()->date(), QDate(2024, 5, 6));
    EXPECT_EQ(form.TimePicker()->time(), QTime(23, 15, 30));

    const TDateTime clock = TDateTime::Encode({2024, 5, 6, 12, 0, 0, 0});
    // Replacing the form's clock keeps the result independent of the real time. From 12:00 on the
    // 6th to the picked 11:30 on the 7th are 23.5 hours, and the correction is kept in days, hence
    // 23.5 / 24.
    form.Now = [clock] { return clock; };
    form.DatePicker()->setDate(QDate(2024, 5, 7));
    form.TimePicker()->setTime(QTime(11, 30, 0));
    form.SetClicked();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_NEAR(test.Instance().GetTimeCorrection(), 23.5 / 24, 1e-9);

    form.ResetClicked();
    EXPECT_EQ(test.Instance().GetTimeCorrection(), 0.0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
