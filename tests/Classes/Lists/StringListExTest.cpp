/*
 * Checks when a string list sends its notifications and how user data is loaded from XML into
 * name=value lines. Journal hooks a list's four events and turns them into a sequence of words, so
 * that a test can compare the whole order at once. Lines does the same for the content. The last
 * test joins both subjects by watching the events during a load that succeeds and one that throws.
 */
#include "Classes/Lists/StringListEx.h"

#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList Lines(const TStringList& iList)
{
    QStringList lines;
    for (int i = 0; i < iList.GetCount(); ++i)
        lines.append(iList.Get(i));
    return lines;
}

// Records the list's notifications in the order they come.
void Journal(TStringListEx& ioList, QStringList& oJournal)
{
    // The handlers keep a reference to oJournal, so it must still exist whenever the list
    // notifies.
    ioList.SetOnChanging([&oJournal](TStringList&) { oJournal.append("changing"); });
    ioList.SetOnChange([&oJournal](TStringList&) { oJournal.append("changed"); });
    ioList.SetOnBeginUpdate([&oJournal](TStringList&) { oJournal.append("begin"); });
    // The count is taken while the event runs, so it shows that the items are already in the list
    // when the end is announced.
    ioList.SetOnEndUpdate([&oJournal](TStringList& iSender) {
        oJournal.append(QStringLiteral("end %1").arg(iSender.GetCount()));
    });
}

// The first Add stands alone and gives changing, changed. The outer BeginUpdate gives changing,
// begin. The inner pair and both Adds within stay silent, and the outer EndUpdate gives changed,
// then end 3 for a, b and c.
TEST(StringListExTest, OutermostUpdateOnlyCallsBeginAndEndAfterTheListsOwnNotification)
{
    TStringListEx list;
    QStringList journal;
    Journal(list, journal);
    list.Add("a");
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.EndUpdate();
    list.Add("c");
    list.EndUpdate();
    EXPECT_EQ(journal, (QStringList{"changing", "changed", "changing", "begin", "changed", "end 3"}));
}

TEST(StringListExTest, UserDataLoadsNamedItemsOnly)
{
    struct TRow { const char* Name; QString Children; QStringList Expected; };
    const TRow rows[] = {
        {"no items empties the list", "", {}},
        {"empty value kept", "<Item><Name>a</Name><Value/></Item>", {"a="}},
        {"empty name skipped", "<Item><Name></Name><Value>1</Value></Item>", {}},
        {"missing value skipped", "<Item><Name>a</Name></Item>", {}},
        {"the last name counts", "<Item><Name>a</Name><Name>b</Name><Value>1</Value></Item>", {"b=1"}},
        {"other children ignored",
         "<Other><Name>o</Name><Value>1</Value></Other><item><Name>i</Name><Value>1</Value></item>"
         "<Item><Name>x</Name><!-- note --><Extra/><Value>2</Value></Item>",
         {"x=2"}},
        {"duplicate names kept", "<Item><Name>k</Name><Value>1</Value></Item><Item><Name>k</Name><Value>2</Value></Item>",
         {"k=1", "k=2"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TUserDataStringList list;
        // This entry is expected in no row, so each row also shows that loading replaces the old
        // content.
        list.Add("stale=1");
        // The temporary document lives until the end of the full statement, which keeps it alive
        // while its element is being read.
        list.LoadFromXML(CreateXMLDocFromXML("<UserData>" + row.Children + "</UserData>")->GetDocumentElement().Get());
        EXPECT_EQ(Lines(list), row.Expected);
    }
}

TEST(StringListExTest, UserDataLoadIsOneUpdateEvenWhenItFails)
{
    TUserDataStringList list;
    QStringList journal;
    Journal(list, journal);
    list.LoadFromXML(CreateXMLDocFromXML("<UserData><Item><Name>a</Name><Value>1</Value></Item>"
                                         "<Item><Name>b</Name><Value>2</Value></Item></UserData>")
                         ->GetDocumentElement()
                         .Get());
    EXPECT_EQ(journal, (QStringList{"changing", "begin", "changed", "end 2"}));

    journal.clear();
    // An element inside Name makes the load throw. The update must be closed all the same, or the
    // list would stay silent from then on. The count of 0 shows that the two items loaded before
    // are gone as well.
    EXPECT_THROW(list.LoadFromXML(CreateXMLDocFromXML("<UserData><Item><Name><b/></Name><Value/></Item></UserData>")
                                      ->GetDocumentElement()
                                      .Get()),
                 EXMLDocError);
    EXPECT_EQ(journal, (QStringList{"changing", "begin", "changed", "end 0"}));
}

} // namespace
