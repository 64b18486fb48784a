// "Database Configuration" over a fake access that keeps a database and a
// station configuration, the stations, storages and sub-playlists, and
// records every request and every written key.

#include "DB/GUI/Forms/Admin/DBAdminConfigForm.h"

#include "DB/GUI/Forms/Admin/AdminStoragesEditForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/GUI/Forms/EditDBSchedulerSettingsForm.h"
#include "DB/GUI/Forms/SearchQuery/DBDialogTestEnvironment.h"
#include "DB/GUI/Forms/TreeViews/DBStorageTreeView.h"
#include "GUI/Config/EditStandardAttributesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the server behind the form. Each request is recorded first and then answered from
// the lists below, so a test prepares the lists, drives the form, and compares Requests, Bodies,
// Written and StationWritten with exact strings. Only the replies a test depends on are built; the
// rest get an empty object.
class TAdminConfigAccess final : public TDialogTestDBAccess
{
public:
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings*,
                                                      IPersistentStorage* iUpload, IProgressIndicator*) override
    {
        // The station goes last, so an entry reads like "PUT /subplaylists WEB". Recording comes
        // before any reply, so requests that get only the empty object show up as well.
        Requests.append(iMethod + u' ' + iURL + u' ' + iStation);
        // Requests without an upload add nothing here, so Bodies is not parallel to Requests.
        // Tests therefore look at the last body instead of indexing by request.
        if (iUpload)
            Bodies.append(iUpload->AsJSon(false, false));
        if (iMethod == u"GET" && iURL == u"/subplaylists") {
            const TRef<IPersistentArray> rows = CreatePersistentArray();
            for (int i = 0; i < SubPlaylists.size(); ++i) {
                const TRef<IPersistentObject> row = rows->AddObject();
                row->SetString(QStringLiteral("Name"), SubPlaylists[i]);
                // The fraction is deliberate: 1800.7 must show up in the grid as 00:30:00, that is
                // as 1800 whole seconds.
                row->SetNumber(QStringLiteral("TargetDuration"), 1800.7);
            }
            return TRef<IPersistentStorage>(rows.Get());
        }
        if (iMethod == u"GET" && iURL == u"/storages") {
            const TRef<IPersistentArray> rows = CreatePersistentArray();
            for (int i = 0; i < StorageLocations.size(); ++i) {
                const TRef<IPersistentObject> row = rows->AddObject();
                // IDs are positions counted from 1, so the storage in tree row 0 is addressed as
                // /storages/1.
                row->SetString(QStringLiteral("ID"), QString::number(i + 1));
                row->SetString(QStringLiteral("Name"), QStringLiteral("S%1").arg(i + 1));
                row->SetString(QStringLiteral("DefaultLocation"), StorageLocations[i]);
            }
            return TRef<IPersistentStorage>(rows.Get());
        }
        // The new station is not added to Stations, so the row a test finds after adding, with the
        // ID "NEW", has to come from this reply.
        if (iMethod == u"POST" && iURL == u"/stations") {
            const TRef<IPersistentObject> reply = CreatePersistentObject();
            reply->SetString(QStringLiteral("ID"), QStringLiteral("NEW"));
            reply->SetString(QStringLiteral("Name"), QStringLiteral("New station"));
            return TRef<IPersistentStorage>(reply.Get());
        }
        // Keeps the posted location, so the next GET /storages returns one more row. That is how
        // the tree grows from one to two rows after AddStorage.
        if (iMethod == u"POST" && iURL == u"/storages")
            StorageLocations.append(Query<IPersistentObject>(iUpload)->FindString(QStringLiteral("DefaultLocation"), {}));
        // PUT and DELETE end here too: they are recorded but change nothing in the fake, so a
        // storage that was deleted is still listed by a later GET.
        return TRef<IPersistentStorage>(CreatePersistentObject().Get());
    }
    // A clone goes out, so what the form does with its values cannot alter Config. Changes arrive
    // only through SetConfigValue, which also records the key.
    TRef<IConfigValues> GetAllConfigValues() override { return Config->CloneValues(); }
    TRef<IConfigValues> GetAllStationConfigValues(const QString&) override { return StationConfig->CloneValues(); }
    void SetConfigValue(const QString& iName, const QString& iValue) override
    {
        // Keys are appended in the order of writing, with repeats kept, because one test compares
        // the sequence and not just the set of keys.
        Written.append(iName);
        Config->WriteString(iName, iValue);
    }
    // One StationConfig serves all stations. The station shows only in the recorded entry, for
    // example "WEB:OpenerAttribute", so a write to the wrong station is seen there and not in the
    // stored value.
    void SetStationConfigValue(const QString& iStation, const QString& iName, const QString& iValue) override
    {
        StationWritten.append(iStation + u':' + iName);
        StationConfig->WriteString(iName, iValue);
    }
    TDBStationInfoArray GetStations() override { return Stations; }
    // Makes row 0 of the stations grid the default station, one of the two rows that must refuse
    // removal.
    QString GetDefaultStation() override { return QStringLiteral("FM"); }
    TRef<IDBPermissions> GetPermissions() override
    {
        const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
        permissions->SetUserLevel(dbulAdmin);
        return TRef<IDBPermissions>(permissions.Get());
    }

    TRef<TConfigStringList> Config = MakeRef<TConfigStringList>();
    TRef<TConfigStringList> StationConfig = MakeRef<TConfigStringList>();
    // The middle ID contains a slash and a question mark, which would break a URL path if inserted
    // as they are; it has to be sent as a%2Fb%3Fc. The last one is the station Form() opens the
    // window for by default.
    TDBStationInfoArray Stations{{QStringLiteral("FM"), QStringLiteral("Main")},
                                 {QStringLiteral("a/b?c"), QStringLiteral("Second")},
                                 {QStringLiteral("WEB"), QStringLiteral("Web")}};
    // The position is the number of the sub-playlist: index 0 is the master, index 1 the first
    // real one.
    QStringList SubPlaylists{QStringLiteral("Master"), QStringLiteral("One")};
    QStringList StorageLocations;
    QStringList Requests;
    QStringList Bodies;
    QStringList Written;
    QStringList StationWritten;
};

// Replaces every message, question and nested dialog of the form with a recorder, so no modal
// window can stop a test. The lists collect over the whole test, and a test clears one before a
// step it wants to judge alone.
class DBAdminConfigFormTest : public ::testing::Test
{
protected:
    // The hooks capture the fixture, so the form must not outlive it; the tests hold it in a local
    // variable. The configuration has to be filled before this call, since the values are checked
    // right after it.
    std::unique_ptr<TDBAdminConfigForm> Form(const QString& iStation = QStringLiteral("WEB"))
    {
        auto form = std::make_unique<TDBAdminConfigForm>(nullptr, iStation, fAccess.Get(), nullptr,
                                                         &fEnvironment.Instance());
        form->Confirm = [this](const QString& iQuestion) {
            fQuestions << iQuestion;
            // Answers are used up from the front, one for each question. A question nobody planned
            // for gets No, so it cannot trigger a removal by accident.
            return fAnswers.isEmpty() ? false : fAnswers.takeFirst();
        };
        form->ShowMessage = [this](const QString& iMessage) { fMessages << iMessage; };
        form->ShowWarning = [this](const QString& iMessage) { fWarnings << iMessage; };
        form->ShowError = [this](const QString& iMessage) { fErrors << iMessage; };
        // Without fRun a nested dialog counts as cancelled. With it, the test receives the real
        // dialog object, fills it in and supplies the result code.
        form->RunDialog = [this](QDialog& iDialog) { return fRun ? fRun(iDialog) : int(QDialog::Rejected); };
        return form;
    }

    static void SetCell(QTableWidget* iGrid, int iRow, int iColumn, const QString& iText)
    {
        // Goes through the item, so a changed text raises the table's itemChanged signal just as
        // typing does. The cell has to have an item already.
        iGrid->item(iRow, iColumn)->setText(iText);
    }

    // Declared first, so it is constructed before the access and the lists and destroyed after
    // them.
    TDBDialogTestEnvironment fEnvironment;
    TRef<TAdminConfigAccess> fAccess = MakeRef<TAdminConfigAccess>();
    QList<bool> fAnswers;
    QStringList fQuestions;
    QStringList fMessages;
    QStringList fWarnings;
    QStringList fErrors;
    std::function<int(QDialog&)> fRun;
};

} // namespace

TEST_F(DBAdminConfigFormTest, OKWritesEveryKeyInItsStoredForm)
{
    // Outside the range of 1 to 7. The test follows it through: 9 is shown as index 6, Sunday, and
    // OK writes index plus one, so the stored value becomes 7.
    fAccess->Config->WriteString(QStringLiteral("FirstDayOfWeek"), QStringLiteral("9"));
    // Text that does not parse must give an empty list of groups and must not keep the form from
    // opening or saving.
    fAccess->Config->WriteString(QStringLiteral("ArtistGroups"), QStringLiteral("not json"));
    const std::unique_ptr<TDBAdminConfigForm> form = Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Database Configuration"));
    EXPECT_EQ(form->Pages()->currentIndex(), 0);
    QStringList pages;
    for (int i = 0; i < form->Pages()->count(); ++i)
        pages << form->Pages()->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Storages", "Stations", "Sub-Playlists", "Scheduler", "Standard Attributes",
                                  "Playlist Attributes", "Settings", "Auto Mix"}));
    EXPECT_EQ(form->FirstDayOfWeekCombo()->currentIndex(), 6) << "9 reads as Sunday";
    // Nothing is stored under WeekReference here, so this is the default, a Monday.
    EXPECT_EQ(form->WeekReferenceEdit()->date(), QDate(2017, 1, 2));
    EXPECT_EQ(form->ArtistGroups()->GetCount(), 0) << "unreadable groups are none";
    // The placeholder shows which value applies while the station has none of its own: the
    // built-in name first, then whatever is typed into the general opener field, without saving in
    // between.
    EXPECT_EQ(form->StationOpenerAttributeEdit()->placeholderText(), QStringLiteral("$OPENER"));
    form->OpenerAttributeEdit()->setText(QStringLiteral("Intro"));
    EXPECT_EQ(form->StationOpenerAttributeEdit()->placeholderText(), QStringLiteral("Intro"));
    EXPECT_TRUE(form->PlaylistAttributesForm()->AutoSetupButton()->isHidden());

    form->WeekReferenceEdit()->setDate(QDate(2024, 3, 4));
    form->AutoCreateErrorItemBox()->setChecked(true);
    form->ImportSettingsOverrideBox()->setChecked(true);
    form->ArtistGroups()->Add(TRef<IPersistentStorage>(CreatePersistentArray().Get()));
    // GetItem returns the stored array itself and not a copy, so the name added here ends up in
    // the saved text [["Abba"]].
    Query<IPersistentArray>(form->ArtistGroups()->GetItem(0))->AddString(QStringLiteral("Abba"));
    form->ArtistSeparators()->AddString(QStringLiteral(" vs. "));
    form->OptionsList()->item(0)->setCheckState(Qt::Checked);
    form->accept();
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'|').toStdString();

    // These eleven keys must be written one after the other in just this order.
    const QStringList order{"ArchivedFilenamesAttribute", "WeekReference", "FirstDayOfWeek",
                            "AlternativeArtistsAttribute", "AlternativeTitlesAttribute", "OpenerAttribute",
                            "CloserAttribute", "ArtistGroups", "ArtistSeparators", "AutoCreateErrorItem",
                            "AutoCreateErrorItemFolder"};
    const qsizetype start = fAccess->Written.indexOf(order[0]);
    // Has to stop the test: with -1 as start the comparison of the sequence below would have no
    // meaning.
    ASSERT_GE(start, 0);
    // Starts at the first of the eleven keys, so anything written before it does not matter, while
    // a foreign key in between would fail the comparison.
    EXPECT_EQ(fAccess->Written.mid(start, order.size()), order);
    EXPECT_TRUE(fAccess->Written.contains(QStringLiteral("RecursiveOpenerCloser")));
    EXPECT_TRUE(fAccess->Written.contains(QStringLiteral("ImportOverwritePolicy")));
    EXPECT_TRUE(fAccess->Written.contains(QStringLiteral("AutoMixRules")));
    // The attribute lists are written only when they were changed. Writing them regardless would
    // also conflict with the missing restart message checked at the end.
    EXPECT_FALSE(fAccess->Written.contains(QStringLiteral("StandardAttributes"))) << "unchanged lists stay";
    EXPECT_FALSE(fAccess->Written.contains(QStringLiteral("PlaylistAttributes")));
    // Only the first three and the last two station keys are fixed; the ones in between may change
    // without touching this test.
    EXPECT_EQ(fAccess->StationWritten.mid(0, 3),
              (QStringList{"WEB:OpenerAttribute", "WEB:CloserAttribute", "WEB:ImportSettingsOverride"}));
    EXPECT_EQ(fAccess->StationWritten.mid(fAccess->StationWritten.size() - 2),
              (QStringList{"WEB:VoiceTrackImportFolder", "WEB:AutoMixRules"}));

    // The stored forms: dates as year-month-day, the weekday as a number from 1, ticked boxes as
    // "on", and lists as compact JSON. The spaces around " vs. " belong to the separator and must
    // survive.
    const struct
    {
        const char* Key;
        const char* Value;
    } stored[] = {{"WeekReference", "2024-03-04"},        {"FirstDayOfWeek", "7"},
                  {"OpenerAttribute", "Intro"},           {"ArtistGroups", "[[\"Abba\"]]"},
                  {"ArtistSeparators", "[\" vs. \"]"},     {"AutoCreateErrorItem", "on"},
                  {"RecursiveOpenerCloser", "on"}};
    for (const auto& s : stored)
        EXPECT_EQ(fAccess->Config->ReadString(QString::fromUtf8(s.Key), QStringLiteral("<none>")),
                  QString::fromUtf8(s.Value))
            << s.Key;
    EXPECT_EQ(fAccess->StationConfig->ReadString(QStringLiteral("ImportSettingsOverride"), {}), QStringLiteral("on"));
    EXPECT_TRUE(fMessages.isEmpty()) << "changing only settings asks for no restart";
    EXPECT_FALSE(form->RestartNeeded());
}

TEST_F(DBAdminConfigFormTest, ChangedAttributeListsAreWrittenAndAskForARestart)
{
    const std::unique_ptr<TDBAdminConfigForm> form = Form();
    const TRef<IStandardAttributeList> common = form->StandardAttributesForm()->CommonAttributes();
    ASSERT_GT(common->GetCount(), 0);
    // Borrows a ready attribute from the common ones, since any additional entry is enough to make
    // the list count as changed. The playlist attributes stay untouched and must not be written.
    form->StandardAttributes()->Add(common->GetItem(0).Get());
    form->accept();
    EXPECT_TRUE(fAccess->Written.contains(QStringLiteral("StandardAttributes")));
    EXPECT_FALSE(fAccess->Written.contains(QStringLiteral("PlaylistAttributes")));
    // The list is stored as markup text, unlike the artist lists, which are JSON.
    EXPECT_TRUE(fAccess->Config->ReadString(QStringLiteral("StandardAttributes"), {}).startsWith(u'<'));
    ASSERT_EQ(fMessages.size(), 1);
    // Only the beginning and the end are compared, so the name in the middle of the message is
    // left open.
    EXPECT_TRUE(fMessages[0].startsWith(QStringLiteral("You must restart all running ")));
    EXPECT_TRUE(fMessages[0].endsWith(QStringLiteral(" instances for the changes to take effect.")));
}

TEST_F(DBAdminConfigFormTest, SubPlaylistNamesMustBeContiguousOrNothingIsSaved)
{
    // With the master alone, rows 1 to 64 start empty and the test decides where the gap is.
    fAccess->SubPlaylists = {QStringLiteral("Master")};
    const std::unique_ptr<TDBAdminConfigForm> form = Form();
    QTableWidget* grid = form->SubPlaylistsGrid();
    // Row 0 for the master and 64 rows for sub-playlists, named or not.
    ASSERT_EQ(grid->rowCount(), 65);
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable) << "the master playlist is read-only";
    EXPECT_TRUE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("00:30:00")) << "whole seconds";
    EXPECT_TRUE(grid->item(5, 3)->text().isEmpty()) << "no duration without a name";
    // Rows 1, 2 and 4 get names, which leaves row 3 as a gap. The error below must name that row
    // and not the one after it.
    for (int row : {1, 2, 4})
        SetCell(grid, row, 1, QStringLiteral("Sub %1").arg(row));
    // Naming an empty row gives it a duration of one hour, so a named sub-playlist does not start
    // without one.
    EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("01:00:00"));
    // Drops the requests made while loading, so the empty list after accept proves that the
    // refused OK sent nothing.
    fAccess->Requests.clear();
    form->accept();
    EXPECT_EQ(fErrors, QStringList{"You must specify a name for sub-playlist 3"});
    EXPECT_NE(form->result(), int(QDialog::Accepted));
    // The form turns to the Sub-Playlists page, so the user sees where the name is missing.
    EXPECT_EQ(form->Pages()->currentIndex(), 2);
    EXPECT_TRUE(fAccess->Requests.isEmpty());
    // The names have to be checked before the first key is written; otherwise a refused OK would
    // leave half of the settings saved.
    EXPECT_TRUE(fAccess->Written.isEmpty() && fAccess->StationWritten.isEmpty()) << "nothing at all";

    SetCell(grid, 3, 1, QStringLiteral("Sub 3"));
    const struct
    {
        const char* Typed;
        int Seconds;
    } durations[] = {{"1:30", 90}, {"01:00:00", 3600}, {"45", 45}, {"1:30.9", 90}, {"soon", 0}};
    for (const auto& d : durations) {
        SetCell(grid, 2, 3, QString::fromUtf8(d.Typed));
        EXPECT_EQ(form->SubPlaylistDuration(2), d.Seconds) << d.Typed;
        // The cell is rewritten in the standard form after each entry, so the user sees how the
        // text was understood.
        EXPECT_EQ(grid->item(2, 3)->text(), TDBAdminConfigForm::FormatTargetDuration(d.Seconds));
    }
    // The last case of the loop left the duration at 0; the saved object is expected to carry 90.
    SetCell(grid, 2, 3, QStringLiteral("1:30"));
    SetCell(grid, 2, 2, QStringLiteral("Morning"));
    fErrors.clear();
    form->accept();
    EXPECT_TRUE(fErrors.isEmpty());
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    ASSERT_TRUE(fAccess->Requests.contains(QStringLiteral("PUT /subplaylists WEB")));
    const TRef<IPersistentArray> saved = Query<IPersistentArray>(JSONToPersistentStorage(fAccess->Bodies.last()));
    ASSERT_TRUE(saved);
    // The master and the four named rows. The empty rows 5 to 64 are not sent.
    ASSERT_EQ(saved->GetCount(), 5);
    const TRef<IPersistentObject> second = Query<IPersistentObject>(saved->GetItem(2));
    // The ID is the row number, which is why gaps between the names are refused.
    EXPECT_EQ(second->FindInteger(QStringLiteral("ID"), -1), 2);
    EXPECT_EQ(second->FindString(QStringLiteral("Name"), {}), QStringLiteral("Sub 2"));
    EXPECT_EQ(second->FindString(QStringLiteral("Group"), {}), QStringLiteral("Morning"));
    EXPECT_EQ(second->FindInteger(QStringLiteral("TargetDuration"), -1), 90);
    ASSERT_EQ(fMessages.size(), 1) << "sub-playlists changed";
    EXPECT_TRUE(fMessages[0].startsWith(QStringLiteral("You must restart")));
}

TEST_F(DBAdminConfigFormTest, StationsAreAddedRenamedAndRemovedByTheirTextIDs)
{
    const std::unique_ptr<TDBAdminConfigForm> form = Form();
    // The test looks for an open cell editor further down, so the form is shown and its Stations
    // page made current.
    form->show();
    form->Pages()->setCurrentIndex(1);
    QTableWidget* grid = form->StationsGrid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(form->StationRemoveButton()->isEnabled()) << "no focused row";
    fAccess->Requests.clear();

    form->AddStation();
    ASSERT_EQ(fAccess->Requests, QStringList{"POST /stations WEB"});
    // Only a name is sent; the ID is assigned by the reply.
    EXPECT_EQ(fAccess->Bodies.last(), QStringLiteral("{\"Name\":\"New station\"}"));
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(3, 0)->text(), QStringLiteral("NEW"));
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentColumn(), 1);
    // An open editor is a line edit below the viewport of the table, so finding one shows that the
    // user can type the name at once.
    EXPECT_FALSE(grid->viewport()->findChildren<QLineEdit*>().isEmpty()) << "the name editor is open";
    EXPECT_TRUE(form->StationsChanged());

    // The default station and the window's own station stay.
    for (int row : {0, 2}) {
        // Row 0 is FM, the default station, and row 2 is WEB, the station of this window. Both
        // give the same message.
        grid->setCurrentCell(row, 1);
        fErrors.clear();
        form->RemoveStation();
        EXPECT_EQ(fErrors, QStringList{"You cannot remove the station that is currently active."}) << row;
    }
    // The refusal comes before the first question, so the user never confirms a removal that
    // cannot happen.
    EXPECT_TRUE(fQuestions.isEmpty());

    fAccess->Requests.clear();
    // Sets the focused row as well, which RemoveStation works on further down.
    grid->setCurrentCell(1, 1);
    SetCell(grid, 1, 1, QStringLiteral("Second"));
    EXPECT_TRUE(fAccess->Requests.isEmpty()) << "an unchanged name sends nothing";
    SetCell(grid, 1, 1, QStringLiteral("Renamed"));
    // The slash becomes %2F and the question mark %3F. Unencoded, the ID would split into another
    // path segment and a query.
    EXPECT_EQ(fAccess->Requests, QStringList{"PUT /stations/a%2Fb%3Fc WEB"});
    EXPECT_EQ(fAccess->Bodies.last(), QStringLiteral("{\"Name\":\"Renamed\"}"));

    fAccess->Requests.clear();
    // Yes to the first question and No to the second: both are needed before anything is deleted.
    fAnswers = {true, false};
    form->RemoveStation();
    EXPECT_TRUE(fAccess->Requests.isEmpty()) << "No to the second question";
    ASSERT_EQ(fQuestions.size(), 2);
    // The question carries the new name, so it is taken from the current state and not from the
    // list loaded at the start.
    EXPECT_EQ(fQuestions[0], QStringLiteral("Do you really want to remove the station \"Renamed\"? This cannot be undone."));
    EXPECT_EQ(fQuestions[1],
              QStringLiteral("All data related to the station \"Renamed\" will be removed, including playlists, playlist "
                             "history and hour template assignments. Do you really want to continue?"));
    fAnswers = {true, true};
    form->RemoveStation();
    EXPECT_EQ(fAccess->Requests, QStringList{"DELETE /stations/a%2Fb%3Fc WEB"});
    EXPECT_EQ(grid->rowCount(), 3);
    // The whole list is compared, so adding and renaming must have shown no message of their own.
    EXPECT_EQ(fMessages, QStringList{"The station \"Renamed\" was removed successfully. You should restart the software "
                                     "immediately for the changes to take effect."});
}

TEST_F(DBAdminConfigFormTest, NestedStoragesAreReportedDeeperFirst)
{
    // Case is ignored for these drive paths, and both sides are printed with a closing separator,
    // the deeper one first although it was given second.
    EXPECT_EQ(TDBAdminConfigForm::NestedStorageRecords({"D:\\Music", "d:\\music\\rock"}),
              QStringList{"d:\\music\\rock\\ <-> D:\\Music\\"});
    // Equal locations count as nested too, and the pair is reported once, not once for each
    // direction.
    EXPECT_EQ(TDBAdminConfigForm::NestedStorageRecords({"/srv/a/", "/srv/a"}), QStringList{"/srv/a/ <-> /srv/a/"});
    // Both music folders lie below /srv, which makes two pairs. /srv/musicals is not below
    // /srv/music, since whole folder names are compared, and the empty location is passed over.
    EXPECT_TRUE(TDBAdminConfigForm::NestedStorageRecords({"/srv/music", "/srv/musicals", "", "/srv"}).size() == 2);
    EXPECT_TRUE(TDBAdminConfigForm::NestedStorageRecords({"/srv/music", "", "/srv/musicals"}).isEmpty());

    fAccess->StorageLocations = {QStringLiteral("D:\\Music")};
    const std::unique_ptr<TDBAdminConfigForm> form = Form();
    EXPECT_EQ(form->StoragesTreeView()->RowCount(), 1);
    fRun = [](QDialog& iDialog) {
        auto* edit = dynamic_cast<TAdminStoragesEditForm*>(&iDialog);
        EXPECT_TRUE(edit);
        if (!edit)
            return int(QDialog::Rejected);
        // Lies below the existing D:\Music apart from case, so adding it has to bring up the
        // warning.
        edit->LocationEdit()->setText(QStringLiteral("d:\\music\\rock"));
        edit->accept();
        return edit->result();
    };
    form->AddStorage();
    EXPECT_TRUE(fAccess->Requests.contains(QStringLiteral("POST /storages WEB")));
    EXPECT_EQ(form->StoragesTreeView()->RowCount(), 2);
    EXPECT_TRUE(form->StoragesChanged());
    ASSERT_EQ(fWarnings.size(), 1);
    EXPECT_TRUE(fWarnings[0].startsWith(
        QStringLiteral("There are one or more storages that are a subdirectoy of another storage:\n\n"
                       "d:\\music\\rock\\ <-> D:\\Music\\\n\nThis will lead to unexpected errors")));

    // Edit sends the edited object to the storage's own path; Remove asks nothing.
    form->StoragesTreeView()->setCurrentIndex(form->StoragesTreeView()->model()->index(0, 0));
    ASSERT_EQ(form->StoragesTreeView()->FocusedRow(), 0);
    fAccess->Requests.clear();
    fRun = [](QDialog& iDialog) {
        auto* edit = dynamic_cast<TAdminStoragesEditForm*>(&iDialog);
        edit->DescriptionEdit()->setText(QStringLiteral("Songs"));
        edit->accept();
        return edit->result();
    };
    form->EditStorage();
    // Only the first request is looked at below, because others may follow it.
    ASSERT_FALSE(fAccess->Requests.isEmpty());
    EXPECT_EQ(fAccess->Requests[0], QStringLiteral("PUT /storages/1 WEB"));
    EXPECT_TRUE(fAccess->Bodies.last().contains(QStringLiteral("\"Description\":\"Songs\""))) << fAccess->Bodies.last().toStdString();
    fAccess->Requests.clear();
    // RemoveStorage acts on the focused row, so row 0 is chosen again after the edit.
    form->StoragesTreeView()->setCurrentIndex(form->StoragesTreeView()->model()->index(0, 0));
    form->RemoveStorage();
    ASSERT_FALSE(fAccess->Requests.isEmpty());
    EXPECT_EQ(fAccess->Requests[0], QStringLiteral("DELETE /storages/1 WEB"));
    // An unplanned question would have been recorded and answered with No, so the DELETE above
    // also shows that none was asked.
    EXPECT_TRUE(fQuestions.isEmpty());
}

TEST_F(DBAdminConfigFormTest, CancelledArtistGroupDialogsChangeNothing)
{
    const std::unique_ptr<TDBAdminConfigForm> form = Form();
    fRun = [](QDialog&) { return int(QDialog::Rejected); };
    form->AddArtistGroup();
    EXPECT_EQ(form->ArtistGroups()->GetCount(), 0);
    fRun = [](QDialog& iDialog) {
        // Takes the dialog's text field by type. The empty line between the names must be gone
        // from the group, whose list entry joins the names with a comma.
        iDialog.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("Abba\n\nAgnetha"));
        iDialog.accept();
        return int(QDialog::Accepted);
    };
    form->AddArtistGroup();
    ASSERT_EQ(form->ArtistGroupsList()->count(), 1);
    EXPECT_EQ(form->ArtistGroupsList()->item(0)->text(), QStringLiteral("Abba, Agnetha"));
    // DeleteArtistGroup works on the current row, so one has to be chosen first.
    form->ArtistGroupsList()->setCurrentRow(0);
    fAnswers = {false};
    form->DeleteArtistGroup();
    EXPECT_EQ(fQuestions, QStringList{"Delete selected artist group?"});
    EXPECT_EQ(form->ArtistGroups()->GetCount(), 1);
    fAnswers = {true};
    form->DeleteArtistGroup();
    EXPECT_EQ(form->ArtistGroups()->GetCount(), 0);
}
