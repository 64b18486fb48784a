// "Folder Properties" over a fake access that answers the folder's and
// the database's configuration and records every request: one read and one
// write per dialog, the switches and lists as stored, the smart folder
// turned off only on Yes, the rotation position written only when changed,
// and a failing write that keeps the dialog open.

#include "DB/GUI/Forms/DBFolderConfigForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/GUI/Forms/EditDBSchedulerSettingsForm.h"
#include "DB/GUI/Forms/SearchQuery/DBDialogTestEnvironment.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers the dialog's requests from two in-memory maps and keeps what it writes in a third. A PUT
// does not touch the map that GET reads, so a second dialog opened in the same test starts again
// from the folder configuration the test set up, not from what the first one saved. The loops
// below depend on this.
class TFolderConfigAccess final : public TDialogTestDBAccess
{
public:
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings*,
                                                      IPersistentStorage* iUpload, IProgressIndicator*) override
    {
        // Recorded before the failure check, so a refused PUT also counts as a request.
        Requests.append(iMethod + u' ' + iURL + u' ' + iStation);
        if (iMethod == u"PUT") {
            // Thrown before Stored is touched: after a failed write it still holds the result of
            // the last successful one, or null.
            if (FailWrites)
                throw EMessage(QStringLiteral("Conflict"));
            // A new list for each PUT, so keys from an earlier write cannot linger and make a
            // later check pass by mistake.
            Stored = MakeRef<TConfigStringList>();
            Stored->LoadMap(iUpload);
            return {};
        }
        // Just the exact URL "/config" reads the database defaults; "/folders/7/config" falls
        // through to the folder's map.
        const TRef<TConfigStringList>& source = iURL == u"/config" ? Database : Folder;
        return TRef<IPersistentStorage>(source->SaveMap().Get());
    }


    TRef<TConfigStringList> Folder = MakeRef<TConfigStringList>();
    TRef<TConfigStringList> Database = MakeRef<TConfigStringList>();
    // Null until the first PUT succeeds, so a test has to know that a write happened before it
    // reads from here.
    TRef<TConfigStringList> Stored;
    QStringList Requests;
    bool FailWrites = false;
};

class DBFolderConfigFormTest : public ::testing::Test
{
protected:
    DBFolderConfigFormTest()
    {
        // The defaults go into the database map alone. A form that shows a variance of 70 for an
        // empty folder map must therefore have taken it from "GET /config".
        fDefaults.Variance = 70;
        fDefaults.Save(fAccess->Database.Get());
    }

    // Opens the dialog for folder 7 of station FM. The folder map has to be filled before the
    // call, as the tests check loaded values right after it returns. The error hook captures the
    // fixture, so the form must not outlive it.
    std::unique_ptr<TDBFolderConfigForm> Form()
    {
        auto form = std::make_unique<TDBFolderConfigForm>(nullptr, QStringLiteral("7"), QStringLiteral("FM"),
                                                          fAccess.Get(), nullptr, &fEnvironment.Instance());
        form->ShowError = [this](const QString& iMessage) { fErrors.append(iMessage); };
        return form;
    }

    // Declared first, so it is built before the members below and destroyed after them: they are
    // released while the factory and the message dispatchers still exist.
    TDBDialogTestEnvironment fEnvironment;
    TRef<TFolderConfigAccess> fAccess = MakeRef<TFolderConfigAccess>();
    TDBSchedulerSettings fDefaults;
    QStringList fErrors;
};

} // namespace

TEST_F(DBFolderConfigFormTest, AFolderWithoutConfigurationOpensAtTheDefaultsAndIsWrittenOnce)
{
    const std::unique_ptr<TDBFolderConfigForm> form = Form();
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" (ID: 7)")));
    EXPECT_FALSE(form->ImportOverrideBox()->isChecked());
    EXPECT_FALSE(form->ImportEditButton()->isEnabled());
    EXPECT_FALSE(form->SchedulerOverrideBox()->isChecked());
    // isHidden() reports the widget's own state. isVisible() would be false here in any case,
    // because the dialog itself is not shown.
    EXPECT_TRUE(form->SchedulerSettingsForm()->isHidden());
    EXPECT_EQ(form->SchedulerSettingsForm()->GetSettings(), fDefaults);
    EXPECT_TRUE(form->OpenerEdit()->text().isEmpty());
    EXPECT_EQ(form->StandardAttributes()->GetCount(), 0);
    EXPECT_FALSE(form->IsSmartFolder());

    form->SchedulerOverrideBox()->setChecked(true);
    EXPECT_FALSE(form->SchedulerSettingsForm()->isHidden());
    form->ImportOverrideBox()->setChecked(true);
    EXPECT_TRUE(form->ImportEditButton()->isEnabled());
    form->accept();
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    // Opening reads the folder first and then the database; accept() adds the single PUT. Toggling
    // the two boxes in between sends nothing.
    EXPECT_EQ(fAccess->Requests,
              (QStringList{"GET /folders/7/config FM", "GET /config FM", "PUT /folders/7/config FM"}));
    ASSERT_TRUE(fAccess->Stored);
    const struct
    {
        const char* Key;
        const char* Value;
    } stored[] = {{"Opener", ""},
                  {"Closer", ""},
                  {"SchedulerSettingsOverride", "on"},
                  {"ImportSettingsOverride", "on"},
                  {"SmartFolderConfig", ""},
                  {"ImportOverwritePolicy", "Rename"}};
    // The server stores the whole map and drops empty values: an empty key may be left out.
    for (const auto& s : stored) {
        SCOPED_TRACE(s.Key);
        // The empty fallback makes a missing key and an empty value compare equal, which "Opener",
        // "Closer" and "SmartFolderConfig" need.
        EXPECT_EQ(fAccess->Stored->ReadString(QString::fromLatin1(s.Key), QString()),
                  QString::fromLatin1(s.Value));
    }
    // With the override on, the shown settings are written to the folder, so loading them back
    // from the upload gives the database defaults, variance 70 included.
    EXPECT_EQ(TDBSchedulerSettings::Load(fAccess->Stored.Get()), fDefaults);
    // Even a list without attributes is stored as some text, not as an empty value.
    EXPECT_FALSE(fAccess->Stored->ReadString(QStringLiteral("StandardAttributes"), QString()).isEmpty());
}

TEST_F(DBFolderConfigFormTest, TheSmartFolderIsTurnedOffOnlyOnYes)
{
    const TRef<TDBSmartFolderConfig> smart = MakeInstanceObject<TDBSmartFolderConfig>(&fEnvironment.Instance());
    smart->GetSearchQuery()->SetTerm(QStringLiteral("jingle"));
    // The folder map receives the smart folder as JSON text under one key, the form in which the
    // dialog reads it back.
    fAccess->Folder->WriteString(QStringLiteral("SmartFolderConfig"), smart->Save(0)->AsJSon(false, false));
    const struct
    {
        bool Yes;
        bool Smart;
    } cases[] = {{false, true}, {true, false}};
    // Both passes load the same smart folder. Answering No leaves it smart, unchanged and stored
    // with its JSON; answering Yes makes it a regular folder, marks the change and stores an empty
    // value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Yes);
        const std::unique_ptr<TDBFolderConfigForm> form = Form();
        ASSERT_TRUE(form->IsSmartFolder());
        EXPECT_TRUE(form->QueryMemo()->toPlainText().contains(QStringLiteral("jingle")));
        QString asked;
        form->Confirm = [&](const QString& iQuestion) {
            asked = iQuestion;
            return c.Yes;
        };
        form->DisableSmartFolder();
        EXPECT_TRUE(asked.startsWith(QStringLiteral("This will remove the search query")));
        EXPECT_EQ(form->IsSmartFolder(), c.Smart);
        EXPECT_EQ(form->SmartFolderConfigChanged(), !c.Smart);
        form->SaveToDatabase();
        EXPECT_EQ(fAccess->Stored->ReadString(QStringLiteral("SmartFolderConfig"), QString()).isEmpty(), !c.Smart);
    }

    // Unreadable JSON shows a regular folder and is not reported.
    fAccess->Folder->WriteString(QStringLiteral("SmartFolderConfig"), QStringLiteral("{not json"));
    // A truncated array: the attribute list must come up empty rather than partly filled with the
    // 1.
    fAccess->Folder->WriteString(QStringLiteral("StandardAttributes"), QStringLiteral("[1,"));
    const std::unique_ptr<TDBFolderConfigForm> form = Form();
    EXPECT_FALSE(form->IsSmartFolder());
    EXPECT_EQ(form->StandardAttributes()->GetCount(), 0);
    form->TurnIntoSmartFolder();
    bool edited = false;
    // Takes the place of the query editor: it changes the passed query directly and returns true
    // for an accepted edit, after which the memo must show the new term.
    form->EditQuery = [&](IItemSearchQuery* iQuery) {
        iQuery->SetTerm(QStringLiteral("news"));
        edited = true;
        return true;
    };
    form->EditSearchQuery();
    EXPECT_TRUE(edited);
    EXPECT_TRUE(form->QueryMemo()->toPlainText().contains(QStringLiteral("news")));
    EXPECT_TRUE(form->SmartFolderConfigChanged());
}

TEST_F(DBFolderConfigFormTest, TheRotationPositionIsWrittenOnlyWhenChanged)
{
    // An untouched field and an emptied one differ: with "5" loaded, a null Typed keeps "5", while
    // typing "" stores "0".
    const struct
    {
        const char* Loaded;
        const char* Typed; // null: untouched
        const char* Stored;
    } cases[] = {{"5", nullptr, "5"}, {"5", "", "0"}, {"5", "9", "9"}, {"0", "", "0"}};
    for (const auto& c : cases) {
        // The null check is needed because appending a null char pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string(c.Loaded) + "/" + (c.Typed ? c.Typed : "untouched"));
        fAccess->Folder->WriteString(QStringLiteral("AdvancedRotationNextIndex"), QString::fromLatin1(c.Loaded));
        const std::unique_ptr<TDBFolderConfigForm> form = Form();
        if (c.Typed)
            form->SchedulerSettingsForm()->NextIndexEdit()->setText(QString::fromLatin1(c.Typed));
        form->SaveToDatabase();
        EXPECT_EQ(fAccess->Stored->ReadString(QStringLiteral("AdvancedRotationNextIndex"), QString()),
                  QString::fromLatin1(c.Stored));
    }
}

TEST_F(DBFolderConfigFormTest, AFailingWriteIsShownAndTheDialogStaysOpen)
{
    const std::unique_ptr<TDBFolderConfigForm> form = Form();
    // Shown first, since isVisible() can tell an open dialog from a closed one only after show().
    form->show();
    fAccess->FailWrites = true;
    form->accept();
    // Exactly one message, carrying the text of the exception unaltered.
    EXPECT_EQ(fErrors, QStringList{QStringLiteral("Conflict")});
    EXPECT_TRUE(form->isVisible());
    // The same form is accepted again, so a failed write must leave it able to retry and close
    // normally.
    fAccess->FailWrites = false;
    form->accept();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
}
