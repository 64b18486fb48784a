/*
 * Checks the system log windows on three levels: a base form filled by hand, an archive form that
 * reads a log file, and a live form that follows the running log. The fixture installs its own
 * list log in the test instance for the length of each test, so whatever a test writes to that log
 * is what the live form and the startup check read. Search and filter results are compared as
 * lists of messages, which the fixture collects row by row from the form. The live tests have to
 * pump the event loop, because new entries reach the form through it.
 */
#include "GUI/Windows/SystemLogViewerForm.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/FileTools.h"
#include "Foundation/LogEntryFormats.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Support/ListSystemLog.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// All entries share one timestamp, so tests tell them apart by number, category and message.
TSystemLogEntry Entry(qint64 iSeqNo, TLogCategory iCategory, const QString& iMessage)
{
    TSystemLogEntry entry;
    entry.SeqNo = iSeqNo;
    entry.LogLevel = iCategory;
    entry.LogMessage = iMessage;
    entry.Timestamp = TDateTime(46000.25);
    return entry;
}

class SystemLogViewerFormTest : public testing::Test
{
protected:
    void SetUp() override { fTest.Instance().SetSystemLog(&fLog); }
    // The instance holds a plain pointer to the log, so it is cleared before the fixture's members
    // are destroyed.
    void TearDown() override { fTest.Instance().SetSystemLog(nullptr); }

    // Collects in row order and asks only for the match, so a hidden row that matches would be
    // listed too.
    QStringList Matching(const TBaseSystemLogViewerForm& iForm) const
    {
        QStringList result;
        for (int row = 0; row < iForm.RowCount(); ++row)
            if (iForm.RowMatches(row))
                result.append(iForm.Entry(row).LogMessage);
        return result;
    }
    QStringList Visible(const TBaseSystemLogViewerForm& iForm) const
    {
        QStringList result;
        for (int row = 0; row < iForm.RowCount(); ++row)
            if (!iForm.RowHidden(row))
                result.append(iForm.Entry(row).LogMessage);
        return result;
    }

    // Has to stand before the log, which takes this instance's dispatcher when it is constructed
    // and is destroyed first.
    TGUITestInstance fTest;
    TListSystemLog fLog{fTest.Instance().Dispatcher()};
};

TEST_F(SystemLogViewerFormTest, SearchWordsMatchInAnyOrderAndCaseAndTheFilterHidesRowsInPlace)
{
    TBaseSystemLogViewerForm form(nullptr, nullptr, &fTest.Instance());
    form.AddEntries({Entry(0, lcInfo, QStringLiteral("Player started on deck A")),
                     Entry(1, lcError, QStringLiteral("Deck B failed to start")),
                     Entry(2, lcWarning, QStringLiteral("Started <b>late</b> on deck")),
                     Entry(3, lcError, QStringLiteral("Disk full"))});
    // An empty search matches no row, rather than every row.
    EXPECT_TRUE(Matching(form).isEmpty());
    // Blanks around and between the words are ignored, and a word may be part of a longer one:
    // "start" is found in "Started". "Disk full" has neither word and drops out.
    form.SearchEdit()->setText(QStringLiteral("  DECK   start "));
    EXPECT_EQ(Matching(form), (QStringList{"Player started on deck A", "Deck B failed to start",
                                           "Started <b>late</b> on deck"}));
    // Every word has to occur: rows 0 and 2 contain "deck" but not "failed".
    form.SearchEdit()->setText(QStringLiteral("deck failed"));
    EXPECT_EQ(Matching(form), QStringList{"Deck B failed to start"});
    // The category caption is part of the searched text.
    form.SearchEdit()->setText(QStringLiteral("error disk"));
    EXPECT_EQ(Matching(form), QStringList{"Disk full"});
    form.SearchEdit()->clear();
    EXPECT_TRUE(Matching(form).isEmpty());
    // Markup is shown as it stands.
    EXPECT_EQ(form.Tree()->topLevelItem(2)->text(2), QStringLiteral("Started <b>late</b> on deck"));

    // Filtering hides rows 1 and 3 but removes nothing, so the row count stays 4 and row numbers
    // keep their meaning.
    form.SetCategoryFiltered(lcError, false);
    EXPECT_EQ(Visible(form), (QStringList{"Player started on deck A", "Started <b>late</b> on deck"}));
    EXPECT_EQ(form.RowCount(), 4);
    form.SetCategoryFiltered(lcError, true);
    EXPECT_EQ(Visible(form), (QStringList{"Player started on deck A", "Deck B failed to start",
                                          "Started <b>late</b> on deck", "Disk full"}));
    // The filter menu shows the current categories when it opens.
    QMenu* menu = form.FilterMenu();
    // The menu was fetched before this change, so its check marks can be right only if they are
    // refreshed on aboutToShow, which is emitted by hand here instead of opening the menu. The
    // category serves as the index of its action, so the actions must keep the order of the
    // categories.
    form.SetCategoryFiltered(lcWarning, false);
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->actions().at(lcWarning)->isChecked());
    EXPECT_TRUE(menu->actions().at(lcError)->isChecked());
    EXPECT_FALSE(menu->actions().at(lcDebug)->isChecked());

    // Enter goes from match to match, past hidden rows, and wraps.
    form.SearchEdit()->setText(QStringLiteral("deck"));
    // Rows 0, 1 and 2 contain "deck", but row 2 is a warning and hidden by now. The steps
    // therefore go 0, 1 and back to 0.
    form.SearchNext();
    EXPECT_EQ(form.Tree()->indexOfTopLevelItem(form.Tree()->currentItem()), 0);
    form.SearchNext();
    EXPECT_EQ(form.Tree()->indexOfTopLevelItem(form.Tree()->currentItem()), 1);
    form.SearchNext();
    EXPECT_EQ(form.Tree()->indexOfTopLevelItem(form.Tree()->currentItem()), 0);
}

TEST_F(SystemLogViewerFormTest, SevenStartupErrorsShowFiveLinesAndTwoMore)
{
    struct TCase
    {
        int Errors;
        QStringList Lines;
    };
    // Up to six errors are listed in full. Seven give five lines and the rest as a number, 7 - 5 =
    // 2, so the text is again six lines long.
    const TCase cases[] = {
        {1, {"E1"}},
        {6, {"E1", "E2", "E3", "E4", "E5", "E6"}},
        {7, {"E1", "E2", "E3", "E4", "E5", "+2 more"}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Errors);
        // The leading info entry must be neither counted nor listed.
        TSystemLogEntryArray entries{Entry(0, lcInfo, QStringLiteral("started"))};
        for (int i = 1; i <= row.Errors; ++i)
            entries.append(Entry(i, lcError, QStringLiteral("E%1").arg(i)));
        int count = 0;
        const QString text = TLiveSystemLogViewerForm::StartupErrorsText(entries, count);
        EXPECT_EQ(count, row.Errors);
        EXPECT_EQ(text, QStringLiteral("%1 error(s) occured during initialization:\n\n").arg(row.Errors) +
                            row.Lines.join(u'\n'));
    }

    // No error asks nothing; errors ask once, "Continue" gives false.
    QStringList asked;
    // Index of the button the replaced dialog reports: 0 is "Continue", 1 is "Show System Log".
    int answer = 0;
    auto& dialog = TLiveSystemLogViewerForm::StartupDialog();
    // The dialog function is shared and is reached by reference. The replacement captures locals
    // of this test, so the copy has to be put back before they go out of scope.
    const auto original = dialog;
    dialog = [&](const QString& iTitle, const QString& iText, const QStringList& iButtons) {
        // Keeps just the first line of the text, which is enough to check the error count.
        asked.append(iTitle + u'|' + iText.section(u'\n', 0, 0) + u'|' + iButtons.join(u','));
        return answer;
    };
    fLog.Log(lcInfo, QStringLiteral("fine"));
    EXPECT_FALSE(TLiveSystemLogViewerForm::CheckStartupErrors(&fTest.Instance(), false));
    EXPECT_TRUE(asked.isEmpty());
    fLog.Log(lcError, QStringLiteral("No sound card"));
    EXPECT_FALSE(TLiveSystemLogViewerForm::CheckStartupErrors(&fTest.Instance(), false));
    answer = 1;
    EXPECT_TRUE(TLiveSystemLogViewerForm::CheckStartupErrors(&fTest.Instance(), false));
    // Both calls made after the error asked, with the same text. The info entry before it added
    // nothing.
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Startup Errors|1 error(s) occured during initialization:|"
                                                   "Continue,Show System Log")));
    dialog = original;
}

TEST_F(SystemLogViewerFormTest, ADamagedOrOverlongArchiveLineIsSkippedAndTheOthersShow)
{
    const QString file = fTest.RootFolder() + QStringLiteral("2027-01-01.log");
    QByteArray text;
    // Of the six lines written here, the cut-off one, the plain text and the overlong one are
    // skipped, which leaves three rows. Line ends are mixed on purpose, "\n" and "\r\n", and the
    // last line has none.
    text += LogEntryToJSONText(Entry(0, lcInfo, QStringLiteral("first"))).toUtf8() + "\n";
    text += "{\"Timestamp\":\"2027-01-01T10:00:00\",\"Level\":\"Error\",\"Mess\n";
    text += "not json at all\r\n";
    // Valid JSON whose message alone is ten characters over the limit, so its length is the reason
    // it is skipped.
    text += "{\"Message\":\"" + QByteArray(TArchiveSystemLogViewerForm::cMaxArchiveLineLength + 10, 'x') + "\"}\n";
    text += LogEntryToJSONText(Entry(0, lcError, QStringLiteral("second"))).toUtf8() + "\r\n";
    // An unknown level does not cost the entry its row: it shows as lcUnknown. The timestamp is
    // absent as well.
    text += "{\"Level\":\"NoSuchLevel\",\"Message\":\"third\"}";
    WriteFileBytes(file, text);

    TArchiveSystemLogViewerForm form(nullptr, file, nullptr, &fTest.Instance());
    ASSERT_EQ(form.RowCount(), 3);
    EXPECT_EQ(form.Entry(0).LogMessage, QStringLiteral("first"));
    EXPECT_EQ(form.Entry(1).LogMessage, QStringLiteral("second"));
    EXPECT_EQ(form.Entry(1).LogLevel, lcError);
    EXPECT_EQ(form.Entry(2).LogLevel, lcUnknown);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("System Log - 2027-01-01.log"));
    // A file that is not there raises an error instead of giving an empty list.
    EXPECT_THROW(TArchiveSystemLogViewerForm::ReadArchive(fTest.RootFolder() + QStringLiteral("missing.log")),
                 EFOpenError);
}

TEST_F(SystemLogViewerFormTest, TheLiveViewShowsEveryEntryOnceAndDropsWhatTheLogDropped)
{
    fLog.Log(lcInfo, QStringLiteral("one"));
    fLog.Log(lcInfo, QStringLiteral("two"));
    TLiveSystemLogViewerForm form(nullptr, nullptr, &fTest.Instance());
    EXPECT_EQ(form.PurgeTimer()->interval(), 10000);
    EXPECT_TRUE(form.PurgeTimer()->isActive());
    // The entries logged before observing are read, and their announcements skipped.
    ASSERT_EQ(form.RowCount(), 2);
    fLog.Log(lcError, QStringLiteral("three"));
    // The entry arrives through the event loop, so the row is waited for rather than expected at
    // once.
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.RowCount() == 3; }));
    EXPECT_EQ(form.Entry(2).LogMessage, QStringLiteral("three"));

    // Numbers start at 0, so "one" and "two" are dropped and "three", number 2, stays. The purge
    // is called directly because the timer would take ten seconds.
    fLog.DropBefore(2);
    form.PurgeDroppedEntries();
    ASSERT_EQ(form.RowCount(), 1);
    EXPECT_EQ(form.Entry(0).LogMessage, QStringLiteral("three"));
    // And the timer does it by itself.
    form.PurgeTimer()->setInterval(10);
    fLog.Log(lcInfo, QStringLiteral("four"));
    fLog.DropBefore(3);
    // The row count is already 1 before "four" arrives, so the message is checked too. Without it
    // the wait would end before the timer had done anything.
    EXPECT_TRUE(ProcessEventsUntil([&] { return form.RowCount() == 1 && form.Entry(0).LogMessage == "four"; }));
}

} // namespace
