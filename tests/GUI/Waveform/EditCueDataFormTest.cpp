/*
 * Imports cue sheets and marker files into an item's cue list through the edit form. SetUp has sox
 * write three tones and shntool make a sheet of them, then gives the form the same list that
 * Markers reads, so the effect of an import can be seen directly. The form's question is answered
 * with fAnswer and logged in fQuestions. Without the two programs the tests are skipped.
 */
#include "GUI/Waveform/EditCueDataForm.h"

#include "Foundation/Exceptions.h"
#include "GUI/Waveform/CueDataTreeView.h"
#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Items/CueData/ActionsCueDataItem.h"
#include "Playlist/Items/CueData/CueData.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class EditCueDataFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so it does not meet the members
        // that are still null.
        for (const char* tool : {"sox", "shntool"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        // Three files of whole CD frames: the tracks start at 0, 2 and 5 s.
        QStringList files;
        // Each track starts at the sum of the lengths before it: 0, 2 and 2 + 3 = 5 s. A CD frame
        // is 1/75 s, so a sheet can state whole seconds exactly.
        for (const auto& [name, seconds] : {std::pair{"a.wav", "2"}, std::pair{"b.wav", "3"}, std::pair{"c.wav", "1"}}) {
            files.append(fDir.filePath(QLatin1String(name)));
            const TProcessResult made =
                RunExternal(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                    QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                                    QStringLiteral("16"), files.last(), QStringLiteral("synth"),
                                                    QLatin1String(seconds), QStringLiteral("sine"), QStringLiteral("440")});
            ASSERT_EQ(made.ExitCode, 0) << made.Errors.constData();
        }
        const TProcessResult sheet = RunExternal(QStringLiteral("shntool"), QStringList{QStringLiteral("cue")} + files);
        ASSERT_EQ(sheet.ExitCode, 0) << sheet.Errors.constData();
        fSheet = Write(QStringLiteral("show.cue"), sheet.Output);

        // The item is as long as the three files together: 2 + 3 + 1 s.
        fItem = fBed.NewItem(6.0);
        fList = fItem->GetCueData();
        ResetMarkers();
        fForm.SetList(fList.Get());
        // fAnswer is read when the question comes, so a test can set it just before the import.
        fForm.AskYesNoCancel = [this](const QString& iText) {
            fQuestions.append(iText);
            return fAnswer;
        };
    }

    // A track marker at 1 s and an action marker at 4 s.
    void ResetMarkers()
    {
        // One marker of each kind: the import asks about track markers, and the action marker
        // shows that other kinds survive.
        fList->Clear();
        const TRef<TTrackCueDataItem> old = MakeInstanceObject<TTrackCueDataItem>(&fBed.Instance);
        old->SetPosition(1.0);
        old->SetTitle(QStringLiteral("Old"));
        fList->Add(static_cast<ICueDataItem*>(old.Get()));
        const TRef<TActionsCueDataItem> actions = MakeInstanceObject<TActionsCueDataItem>(&fBed.Instance);
        actions->SetPosition(4.0);
        fList->Add(static_cast<ICueDataItem*>(actions.Get()));
    }

    QString Write(const QString& iName, const QByteArray& iBytes)
    {
        // An older file of that name is overwritten. The file is closed on return, so the import
        // finds all its bytes on disk.
        QFile file(fDir.filePath(iName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iBytes);
        return file.fileName();
    }

    // "T" or "A" and the position of each marker, in list order.
    QStringList Markers() const
    {
        QStringList result;
        // The order is that of the list, not of time, so imported markers appear after those that
        // were there before.
        for (int i = 0; i < fList->GetCount(); ++i) {
            const TRef<ICueDataItem> marker = fList->GetItem(i);
            result.append((Supports<ITrackCueDataItem>(marker) ? QStringLiteral("T") : QStringLiteral("A")) +
                          QString::number(marker->GetPosition(), 'f', 3));
        }
        return result;
    }

    TWaveformTestBed fBed{false};
    QTemporaryDir fDir;
    QString fSheet;
    TRef<IPlaylistItem> fItem;
    TRef<ICueData> fList;
    // Declared after the bed and the list, so the form is destroyed before both.
    TEditCueDataForm fForm{nullptr, &fBed.Instance};
    TModalResult fAnswer = mrYes;
    QStringList fQuestions;
};

TEST_F(EditCueDataFormTest, TheSheetsTracksLandAtTheFilesBoundariesAsTheUserChooses)
{
    const struct
    {
        const char* Name;
        TModalResult Answer;
        QStringList Expected;
    } rows[] = {
        {"Cancel changes nothing", mrCancel, {"T1.000", "A4.000"}},
        {"No keeps the old track markers beside the new",
         mrNo,
         {"T1.000", "A4.000", "T0.000", "T2.000", "T5.000"}},
        {"Yes replaces every track marker", mrYes, {"A4.000", "T0.000", "T2.000", "T5.000"}},
    };
    // Each row starts again from T1.000 and A4.000. Yes takes out T1.000 before the three new
    // tracks are appended; No just appends them.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ResetMarkers();
        fAnswer = row.Answer;
        fQuestions.clear();
        fForm.ImportFile(fSheet);
        // The question comes once in all three cases; Cancel is an answer to it.
        EXPECT_EQ(fQuestions, QStringList{QStringLiteral("Replace existing track markers?")});
        EXPECT_EQ(Markers(), row.Expected);
    }
    // Without track markers nothing is asked; the view lists them by time.
    fList->Clear();
    fQuestions.clear();
    fForm.ImportFile(fSheet);
    EXPECT_TRUE(fQuestions.isEmpty());
    // The rows are read from the tree, which is brought up to date with the list first.
    fForm.Refresh();
    const TListTreeModel* model = fForm.Tree()->Model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(model->data(model->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("00:00:05.000"));
}

TEST_F(EditCueDataFormTest, AFileThatCannotBeImportedRaisesAndLeavesTheListAsItWas)
{
    QByteArray tooMany;
    // The <= writes one track more than the limit: 10001 for a limit of 10000.
    for (int i = 0; i <= cMaxImportedCueMarkers; ++i)
        tooMany += "TRACK 01 AUDIO\n";
    // The first file cannot be opened, since a regular file has nothing below it. The other two
    // are written while the table is built, so they exist before the loop.
    const struct
    {
        const char* Name;
        QString File;
    } rows[] = {
        {"a sheet below a regular file", fSheet + QStringLiteral("/inside.cue")},
        {"a marker CSV without its header", Write(QStringLiteral("markers.CSV"), "Title\tStart\nA\t0:01.000\n")},
        {"more markers than a list takes", Write(QStringLiteral("many.cue"), tooMany)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_THROW(fForm.ImportFile(row.File), Exception);
        // fAnswer is mrYes here, so an import that began to replace markers before it had read the
        // whole file would have lost T1.000.
        EXPECT_EQ(Markers(), (QStringList{"T1.000", "A4.000"}));
    }
    QStringList errors;
    fForm.ShowError = [&](const QString& iMessage) { errors.append(iMessage); };
    fForm.ChooseImportFile = [&] { return fDir.filePath(QStringLiteral("many.cue")); };
    // The same file raised an exception above; started through the action, the failure reaches
    // ShowError as text instead.
    fForm.CueSheetAction()->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("more than 10000 markers"))) << errors.first().toStdString();
    // None of these imports got as far as the question, so the file is read and checked before the
    // user is asked.
    EXPECT_TRUE(fQuestions.isEmpty());
}

} // namespace
