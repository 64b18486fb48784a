/*
 * Drives the list of cue points through its buttons, typed values and row filter, without mouse
 * input. The fixture shows a list with a row for each kind of point and writes the calls it makes
 * to its host into fEvents as text, so that one comparison covers which calls came and in what
 * order. SetUp makes an item of 180 s but does not hand it over; a test calls SetItem itself, and
 * until then the buttons are disabled. A negative position counts from the end of the item, so -3
 * is 177 s in item time, and 0 means unset.
 */
#include "GUI/Waveform/CueMarkerTreeView.h"

#include "GUI/Waveform/WaveformTestBed.h"

#include <gtest/gtest.h>

namespace {

class CueMarkerTreeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fItem = fBed.NewItem(180.0);
        fList.resize(900, 700);
        fList.show();
        // The number is written without trailing zeros: 150.0 is logged as "cue 150".
        fList.OnCueModeOn = [this](QObject*, double iPosition) { fEvents.append(QStringLiteral("cue %1").arg(iPosition)); };
        fList.OnPlayFromPosition = [this](QObject*, double iPosition) {
            fEvents.append(QStringLiteral("play %1").arg(iPosition));
        };
        // The flag goes in as a number, so switching the loop on reads "loop 1".
        fList.OnSetLoopMode = [this](QObject*, bool iOn) { fEvents.append(QStringLiteral("loop %1").arg(iOn)); };
        fList.OnZoomToPosition = [this](QObject*, double iPosition) {
            fEvents.append(QStringLiteral("zoom %1").arg(iPosition));
        };
        fList.OnGetPosition = [](QObject*) { return 42.25; };
        fList.ShowError = [this](const QString& iMessage) { fEvents.append(QStringLiteral("error ") + iMessage); };
    }

    // Sets the point, selects its row and presses the button.
    double Press(TCuePositionType iType, double iValue, TCueButtonType iButton, Qt::KeyboardModifiers iShift = {})
    {
        // The value is stored first so that the button works on it. What comes back is the stored
        // form, so a point counted from the end stays negative.
        fItem->SetCuePosition(iType, iValue);
        fList.SelectPositionType(iType);
        fList.ExecuteButton(iButton, iShift);
        return fItem->GetCuePosition(iType);
    }

    TWaveformTestBed fBed{false};
    // The mask has one bit set for each kind, as four kinds would give binary 1111, so no row is
    // filtered out. The count has to stay below the width of unsigned int, since a larger shift is
    // undefined.
    TCueMarkerTreeView fList{nullptr, &fBed.Instance, TCuePositionTypes::FromMask((1u << cCuePositionCount) - 1)};
    TRef<IPlaylistItem> fItem;
    QStringList fEvents;
};

TEST_F(CueMarkerTreeViewTest, NudgesAndReversalsKeepThePointWithinTheItem)
{
    fList.SetItem(fItem.Get());
    // The step is 0.01 s, with Shift 0.1 s and with Ctrl 1 s. A point from the start stays within
    // 0 and 180, one from the end within -180 and 0. Reversing changes the reference, not the
    // place: 170 - 180 = -10, and -10 + 180 = 170.
    const struct
    {
        const char* Name;
        TCuePositionType Type;
        double Value;
        TCueButtonType Button;
        Qt::KeyboardModifiers Shift;
        double Expected;
    } rows[] = {
        {"plus with Ctrl on a cue-in of 0.5 s", ptCueIn, 0.5, btPlus, Qt::ControlModifier, 1.5},
        {"Ctrl wins over Shift", ptCueIn, 0.5, btPlus, Qt::ControlModifier | Qt::ShiftModifier, 1.5},
        {"plus with Shift", ptCueIn, 0.5, btPlus, Qt::ShiftModifier, 0.6},
        {"minus on 0.005 s is clamped at 0", ptCueIn, 0.005, btMinus, {}, 0.0},
        {"plus on a fade-out stored as -3 s", ptFadeOut, -3.0, btPlus, {}, -2.99},
        {"plus with Ctrl on -0.5 s clears it", ptFadeOut, -0.5, btPlus, Qt::ControlModifier, 0.0},
        {"minus with Ctrl stops at minus the duration", ptFadeOut, -179.5, btMinus, Qt::ControlModifier, -180.0},
        {"plus with Ctrl stops at the end", ptCueOut, 179.5, btPlus, Qt::ControlModifier, 180.0},
        {"reverse of a cue-out of 170 s", ptCueOut, 170.0, btReverse, {}, -10.0},
        {"reverse again", ptCueOut, -10.0, btReverse, {}, 170.0},
        {"reverse of an unset point", ptCueOut, 0.0, btReverse, {}, 0.0},
        {"set takes the host's position", ptRamp1, 0.0, btSet, {}, 42.25},
        {"clear", ptRamp1, 12.0, btClear, {}, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Sums such as 0.5 + 0.1 are not exact in binary, hence the tolerance.
        EXPECT_NEAR(Press(row.Type, row.Value, row.Button, row.Shift), row.Expected, 1e-9);
    }
    // Drops what the rows above have logged, so the comparison below sees one press.
    fEvents.clear();
    // -3 + 0.01 = -2.99 from the end, which is 180 - 2.99 = 177.01 s in item time.
    Press(ptFadeOut, -3.0, btPlus);
    EXPECT_EQ(fEvents, (QStringList{QStringLiteral("cue 177.01")})) << "the stutter preview plays at item time";
}

TEST_F(CueMarkerTreeViewTest, TestPlaysFromThePointAndLoopsOverTheLoop)
{
    fList.SetItem(fItem.Get());
    fItem->SetCuePosition(ptLoopIn, 10.0);
    fItem->SetCuePosition(ptLoopOut, 20.0);
    fList.SelectPositionType(ptLoopOut);
    // The loop is switched on before playback starts, and playback starts 1 s before the loop-out
    // at 20 s, so it runs into the jump back.
    fList.ExecuteButton(btTest, {});
    EXPECT_EQ(fEvents, (QStringList{QStringLiteral("loop 1"), QStringLiteral("play 19")}));

    fEvents.clear();
    // Six presses give five events. The outro at -30 is 180 - 30 = 150 s; the unset ramp 2 zooms
    // nowhere. The cue-out plays from 170 - 2 = 168 s; unset it counts as the end, 180 - 2 = 178
    // s; and 1 - 2 is raised to 0.
    Press(ptOutro, -30.0, btTest);
    Press(ptOutro, -30.0, btZoom);
    Press(ptRamp2, 0.0, btZoom);
    Press(ptCueOut, 170.0, btTest);
    Press(ptCueOut, 0.0, btTest);
    Press(ptCueOut, 1.0, btTest);
    EXPECT_EQ(fEvents, (QStringList{QStringLiteral("play 150"), QStringLiteral("zoom 150"), QStringLiteral("play 168"),
                                    QStringLiteral("play 178"), QStringLiteral("play 0")}))
        << "any other point as item time; the cue-out 2 s before it, the end when unset, not below 0";
}

TEST_F(CueMarkerTreeViewTest, ATypedValueThatDoesNotReadIsRefusedAndThePointKept)
{
    fList.SetItem(fItem.Get());
    fItem->SetCuePosition(ptHookIn, 30.5);
    fList.SelectPositionType(ptHookIn);
    QString offered;
    QString answer;
    // ioText brings in the current value and takes back the typed text; true confirms the input.
    // Since answer is captured by reference, it can be changed between calls.
    fList.AskValue = [&](const QString& iCaption, const QString& iPrompt, QString& ioText) {
        offered = iCaption + u'|' + iPrompt + u'|' + ioText;
        ioText = answer;
        return true;
    };
    answer = QStringLiteral("1:2x");
    fList.EditValue();
    EXPECT_EQ(offered, QStringLiteral("Hook In|Enter new value for Hook In:|0:30.500"));
    EXPECT_DOUBLE_EQ(fItem->GetCuePosition(ptHookIn), 30.5);
    ASSERT_EQ(fEvents.size(), 1);
    EXPECT_TRUE(fEvents.first().startsWith(QStringLiteral("error "))) << fEvents.first().toStdString();

    // Spaces around the text are ignored and 1:05.5 is 60 + 5.5 s. The sign counts even before
    // zero minutes, so -0:10 is a point 10 s before the end. A plain 0 clears the point.
    for (const auto& [text, value] : {std::pair{QStringLiteral(" 1:05.5 "), 65.5}, std::pair{QStringLiteral("-0:10"), -10.0},
                                      std::pair{QStringLiteral("0"), 0.0}}) {
        answer = text;
        fList.EditValue();
        EXPECT_DOUBLE_EQ(fItem->GetCuePosition(ptHookIn), value) << text.toStdString();
    }
    fItem->SetCuePosition(ptHookIn, -12.0);
    // The answer is still "0", so this clears the point again; what matters is the text that was
    // offered before.
    fList.EditValue();
    EXPECT_TRUE(offered.endsWith(QStringLiteral("|-0:12.000"))) << offered.toStdString();
}

TEST_F(CueMarkerTreeViewTest, RowsButtonsAndTheDragFollowTheFilterAndTheItem)
{
    TCueMarkerTreeView favourites(nullptr, &fBed.Instance, TCuePositionTypes{ptCueIn, ptStartNext});
    favourites.resize(900, 400);
    // A child widget is visible only when its parents are shown, so the checks of isVisible need
    // this.
    favourites.show();
    // Filtered rows are hidden, not removed, so a kind of point is still its own row number.
    EXPECT_FALSE(favourites.isRowHidden(ptCueIn, QModelIndex()));
    EXPECT_TRUE(favourites.isRowHidden(ptFadeIn, QModelIndex()));
    EXPECT_FALSE(favourites.Button(ptFadeIn, btPlus)->isVisible());
    EXPECT_TRUE(favourites.Button(ptCueIn, btAuto)->isVisible());
    EXPECT_FALSE(favourites.Button(ptStartNext, btAuto)->isVisible()) << "automatic search: cue-in, fade-out, cue-out";
    // The buttons keep their distance from the right edge: in a viewport 880 wide, zoom is at 826
    // and minus at 266.
    EXPECT_EQ(favourites.Button(ptCueIn, btZoom)->x(), favourites.viewport()->width() - 54);
    EXPECT_EQ(favourites.Button(ptCueIn, btMinus)->x(), favourites.viewport()->width() - 614);

    EXPECT_FALSE(fList.Button(ptCueIn, btPlus)->isEnabled()) << "no item";
    TCuePositionType type = ptCueIn;
    EXPECT_FALSE(fList.GetSelectedPositionType(type));
    fList.SetItem(fItem.Get());
    EXPECT_TRUE(fList.Button(ptCueIn, btPlus)->isEnabled());
    // Whether this button is visible depends on the kind of point, whether it is enabled on the
    // engine as well.
    EXPECT_FALSE(fList.Button(ptCueIn, btAuto)->isEnabled()) << "no automatic cue engine in this factory";
    fList.SelectPositionType(ptAnchor);
    ASSERT_TRUE(fList.GetSelectedPositionType(type));
    EXPECT_EQ(type, ptAnchor);
}

} // namespace
