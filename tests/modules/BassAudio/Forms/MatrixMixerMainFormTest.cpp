/*
 * Tests the matrix mixer window together with a real mixer module. Clicks and loaded files go from
 * the window to the module, and the module's own changes come back as messages that need a running
 * event loop, which ProcessEvents supplies. The tests work with the single input and output called
 * NOAUDIO, so the grid is as small as it can be. Error messages are collected in a list instead of
 * being shown.
 */
#include "modules/BassAudio/Forms/MatrixMixerMainForm.h"

#include "modules/BassAudio/Mixers/MatrixMixerModule.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "Support/TestFiles.h"

#include <QCoreApplication>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

const QString cNoAudio = QStringLiteral("NOAUDIO");

class MatrixMixerMainFormTest : public SourceTestBase
{
protected:
    // The mixer is in the module list and initialized before the window is created from the same
    // instance.
    void SetUp() override
    {
        SourceTestBase::SetUp();
        fMixer = MakeInstanceObject<TMatrixMixerModule>(&fInstance);
        fModules->Add(fMixer.Get());
        fMixer->Initialize();
        fForm = std::make_unique<TMatrixMixerMainForm>(&fInstance);
        fForm->SetOnError([this](const QString& iMessage) { fErrors.append(iMessage); });
    }

    // The window goes first, while the module it displays is still alive; the module is finalized
    // before its reference is dropped.
    void TearDown() override
    {
        fForm.reset();
        fMixer->Finalize();
        fMixer = nullptr;
        DropTestModules();
        SourceTestBase::TearDown();
    }

    bool Shown(int iRow, int iColumn) const { return !fForm->Matrix()->item(iRow, iColumn)->icon().isNull(); }
    // The module's change messages have reached the window.
    static void ProcessEvents()
    {
        // Spends at least 20 * 10 = 200 milliseconds in alternating rounds, so messages posted
        // from another thread or by a timer get a chance to arrive.
        for (int k = 0; k < 20; ++k) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    TRef<TMatrixMixerModule> fMixer;
    std::unique_ptr<TMatrixMixerMainForm> fForm;
    QStringList fErrors;
};

} // namespace

TEST_F(MatrixMixerMainFormTest, DevicesAreRowsAndColumns)
{
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Matrix Mixer"));
    // An entry is the device ID, an equals sign and the display name; the ID alone is what mix
    // points and files use.
    EXPECT_EQ(fForm->RecordDevices(), QStringList{QStringLiteral("NOAUDIO=No audio input")});
    EXPECT_EQ(fForm->PlaybackDevices(), QStringList{QStringLiteral("NOAUDIO=No audio output")});
    EXPECT_EQ(fForm->Matrix()->rowCount(), 1);
    // One column for the names and one for the only output, which is why the mix point sits at (0,
    // 1).
    EXPECT_EQ(fForm->Matrix()->columnCount(), 2);
    EXPECT_EQ(fForm->Matrix()->item(0, 0)->text(), QStringLiteral("No audio input"));
    EXPECT_EQ(fForm->Matrix()->horizontalHeaderItem(1)->text(), QStringLiteral("No audio output"));
    EXPECT_EQ(fForm->Matrix()->columnWidth(1), 28);
    EXPECT_EQ(fForm->LoadAction()->text(), QStringLiteral("Load"));
    EXPECT_EQ(fForm->SaveAction()->text(), QStringLiteral("Save"));
}

TEST_F(MatrixMixerMainFormTest, ClickTogglesTheMixPointAndModuleChangesRepaint)
{
    fForm->Matrix()->setCurrentCell(0, 1);
    fForm->MatrixCellClicked(0, 1);
    EXPECT_TRUE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
    EXPECT_TRUE(Shown(0, 1));
    // A click in the name column changes nothing.
    fForm->MatrixCellClicked(0, 0);
    EXPECT_TRUE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
    // Changed behind the window's back: the mark can disappear only if the module's message leads
    // to a repaint.
    fMixer->DeleteMixPoint(cNoAudio, cNoAudio);
    ProcessEvents();
    EXPECT_FALSE(Shown(0, 1));
    EXPECT_TRUE(fErrors.isEmpty());
}

TEST_F(MatrixMixerMainFormTest, HoverLightsRowAndColumnUntilTheMouseLeaves)
{
    fForm->HoverCell(0, 1);
    EXPECT_EQ(fForm->CurrentRow(), 0);
    EXPECT_EQ(fForm->CurrentColumn(), 1);
    // The highlight covers the row's name cell too, not just the cell under the mouse.
    EXPECT_NE(fForm->Matrix()->item(0, 0)->background(), QBrush());
    // A position of -1, -1 means the mouse has left the grid and clears the highlight.
    fForm->HoverCell(-1, -1);
    EXPECT_EQ(fForm->Matrix()->item(0, 1)->background(), QBrush());
}

TEST_F(MatrixMixerMainFormTest, FilesLoadAndSave)
{
    const QString file = Path(QStringLiteral("points.txt"));
    // The second line names an input that does not exist. It is skipped while the first still
    // counts, and it does not come back in the saved file.
    WriteTestFile(file, "NOAUDIO > NOAUDIO\nunknown > NOAUDIO\n");
    fForm->LoadFile(file);
    EXPECT_TRUE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
    EXPECT_TRUE(Shown(0, 1));
    const QString saved = Path(QStringLiteral("saved.txt"));
    fForm->SaveFile(saved);
    EXPECT_EQ(QString::fromUtf8(ReadTestFile(saved)).trimmed(), QStringLiteral("NOAUDIO > NOAUDIO"));
    fForm->LoadFile(Path(QStringLiteral("missing.txt")));
    // The single error comes from the missing file, so the unknown device before it was passed
    // over silently.
    EXPECT_EQ(fErrors.size(), 1);
}
