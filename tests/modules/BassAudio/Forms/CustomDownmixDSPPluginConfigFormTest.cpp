/*
 * Drives the downmix matrix grid by simulated clicks and checks what reaches a fake plugin. The
 * form is loaded with the plugin in SetUp; a click flips one matrix point and hands the whole
 * matrix to the plugin at once, and Cancel restores the state found on loading. The fake records
 * each matrix it is given, so tests can also tell that nothing was applied.
 */
#include "modules/BassAudio/Forms/CustomDownmixDSPPluginConfigForm.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Keeps its matrix and every matrix it was given.
class TFakeDownmixPlugin final : public TRefCounted, public ICustomDownmixDSPPlugin
{
public:
    bool GetEnabled() const override { return Enabled; }
    void SetEnabled(bool iValue) override { Enabled = iValue; }
    TDownmixMatrix GetMatrix() const override { return Matrix; }
    void SetMatrix(const TDownmixMatrix& iValue) override
    {
        Matrix = iValue;
        Applied.push_back(iValue);
    }

    bool Enabled = true;
    TDownmixMatrix Matrix = IdentityDownmixMatrix();
    // Its size is the number of SetMatrix calls, so a click that applies twice or not at all shows
    // up.
    std::vector<TDownmixMatrix> Applied;

private:
    ~TFakeDownmixPlugin() override = default;
};

class CustomDownmixDSPPluginConfigFormTest : public ::testing::Test
{
protected:
    void SetUp() override { fForm.Load(TRef<IBassDSPPlugin>(fPlugin.Get())); }

    // Moves the focus first, because the form ignores a click outside the focused row.
    void Click(int iRow, int iColumn)
    {
        fForm.Matrix()->setCurrentCell(iRow, iColumn);
        fForm.MatrixCellClicked(iRow, iColumn);
    }
    // A set point is marked by an icon; the cell's text stays empty.
    bool Shown(int iRow, int iColumn) const { return !fForm.Matrix()->item(iRow, iColumn)->icon().isNull(); }

    TRef<TFakeDownmixPlugin> fPlugin = MakeRef<TFakeDownmixPlugin>();
    TCustomDownmixDSPPluginConfigForm fForm;
};

} // namespace

TEST_F(CustomDownmixDSPPluginConfigFormTest, GridShowsTheLoadedMatrix)
{
    QTableWidget* grid = fForm.Matrix();
    EXPECT_EQ(grid->rowCount(), 30);
    // Column 0 holds the row numbers, so there is one column more than the 30 channels, and grid
    // column n stands for matrix index n - 1.
    EXPECT_EQ(grid->columnCount(), 31);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->horizontalHeaderItem(30)->text(), QStringLiteral("30"));
    EXPECT_EQ(grid->columnWidth(5), 24);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->item(29, 0)->text(), QStringLiteral("30"));
    EXPECT_TRUE(Shown(0, 1));
    // On the diagonal: grid column 8 is matrix index 7, the same as the row.
    EXPECT_TRUE(Shown(7, 8));
    EXPECT_FALSE(Shown(0, 2));
    EXPECT_TRUE(grid->item(3, 5)->text().isEmpty());
}

TEST_F(CustomDownmixDSPPluginConfigFormTest, ClickTogglesAndAppliesAtOnceAndTwiceRestores)
{
    Click(0, 2);
    ASSERT_EQ(fPlugin->Applied.size(), 1u);
    // Grid cell (0, 2) is matrix point [0][1].
    EXPECT_TRUE(fPlugin->Matrix[0][1]);
    EXPECT_TRUE(Shown(0, 2));
    Click(0, 2);
    ASSERT_EQ(fPlugin->Applied.size(), 2u);
    EXPECT_EQ(fPlugin->Matrix, IdentityDownmixMatrix());
    EXPECT_FALSE(Shown(0, 2));
}

TEST_F(CustomDownmixDSPPluginConfigFormTest, ClicksInTheNumberColumnOrOutsideTheFocusedRowDoNothing)
{
    Click(4, 0);
    // The focus is in row 2, so the click in row 5 must be ignored, as must the row -1, which does
    // not exist.
    fForm.Matrix()->setCurrentCell(2, 3);
    fForm.MatrixCellClicked(5, 3);
    fForm.MatrixCellClicked(-1, 3);
    EXPECT_TRUE(fPlugin->Applied.empty());
    EXPECT_EQ(fForm.CurrentMatrix(), IdentityDownmixMatrix());
}

TEST_F(CustomDownmixDSPPluginConfigFormTest, CancelPutsTheOpeningMatrixAndSwitchBack)
{
    Click(1, 5);
    fForm.EnabledSwitch()->setChecked(false);
    EXPECT_FALSE(fPlugin->Enabled);
    fForm.Cancel();
    EXPECT_EQ(fPlugin->Matrix, IdentityDownmixMatrix());
    EXPECT_TRUE(fPlugin->Enabled);

    // Opening and cancelling without clicks leaves the matrix as it was.
    TCustomDownmixDSPPluginConfigForm other;
    // Set before loading, so the opening matrix differs from the identity. A Cancel that merely
    // reset to the identity would fail here.
    fPlugin->Matrix[3][9] = true;
    const TDownmixMatrix before = fPlugin->Matrix;
    other.Load(TRef<IBassDSPPlugin>(fPlugin.Get()));
    other.Cancel();
    EXPECT_EQ(fPlugin->Matrix, before);
}
