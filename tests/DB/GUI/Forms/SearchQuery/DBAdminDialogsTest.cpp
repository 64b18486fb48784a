// The administration dialogs of a library: the artist group and separator
// lists, "Edit Storage" and "Import Settings", over a fake access that
// answers the storages and the rights of the user.

#include "DB/GUI/Forms/Admin/AdminStoragesEditForm.h"
#include "DB/GUI/Forms/Admin/DBAdminArtistEditForms.h"
#include "DB/GUI/Forms/Admin/DBImportSettingsConfigForm.h"

#include "Classes/Fakes/FakeDBAccessBase.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/DBImportSettings.h"
#include "DB/GUI/Forms/SearchQuery/DBDialogTestEnvironment.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Windows/FormContext.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers every request with the list of storages, whatever the method or the URL, and records
// what was asked. Storages and Level are plain members that a test sets before it opens a dialog;
// both are read at each call, so one access can serve several dialogs with different rights.
class TAdminDialogsAccess final : public TDialogTestDBAccess
{
public:
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL, const QString&,
                                                      IStrings*, IPersistentStorage*, IProgressIndicator*) override
    {
        Requests.append(iMethod + u' ' + iURL);
        const TRef<IPersistentArray> rows = CreatePersistentArray();
        for (const auto& [id, name, location] : Storages) {
            const TRef<IPersistentObject> row = rows->AddObject();
            row->SetString(QStringLiteral("ID"), id);
            row->SetString(QStringLiteral("Name"), name);
            row->SetString(QStringLiteral("DefaultLocation"), location);
        }
        return TRef<IPersistentStorage>(rows.Get());
    }
    // Looks the location up by ID in the same list the requests are answered from, so the two
    // cannot disagree. An unknown ID gives an empty text.
    QString GetStorageLocation(const QString& iID) override
    {
        for (const auto& [id, name, location] : Storages)
            if (id == iID)
                return location;
        return {};
    }
    TRef<IDBPermissions> GetPermissions() override
    {
        const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
        // Reads Level at the time of the call, which lets a table of cases change the rights
        // between two forms.
        permissions->SetUserLevel(Level);
        return TRef<IDBPermissions>(permissions.Get());
    }

    // The order of the members matters: the fixture fills them with plain braces, and the loops
    // above take them apart by position.
    struct TStorage
    {
        QString ID;
        QString Name;
        QString Location;
    };
    QList<TStorage> Storages;
    TDBUserLevel Level = dbulAdmin;
    QStringList Requests;
};

// Builds the kind of array the artist dialogs edit, one string for each line. Lines() is its
// counterpart when the result is read back.
TRef<IPersistentArray> ArrayOf(const QStringList& iLines)
{
    const TRef<IPersistentArray> array = CreatePersistentArray();
    for (const QString& line : iLines)
        array->AddString(line);
    return array;
}

} // namespace

TEST(DBAdminArtistDialogsTest, OKKeepsTheLinesOfTheirKindAndCancelKeepsTheArray)
{
    struct TCase
    {
        bool Separators;
        const char* Text;
        QStringList Kept;
    };
    // The two dialogs treat blank lines differently. A group drops only empty lines, so a line of
    // three spaces stays. Separators drop every line made up of white space only, but keep the
    // spaces around " vs. ", which are part of the separator. A carriage return at the end of a
    // line never reaches the array.
    const TCase cases[] = {
        {false, "Abba\n\nAgnetha\n", {"Abba", "Agnetha"}},
        {false, "Abba\n   \r\nBjorn\r\n", {"Abba", "   ", "Bjorn"}},
        {true, " vs. \n   \n\t\n/\n", {" vs. ", "/"}},
        {true, "", {}},
    };
    for (const TCase& c : cases) {
        const TRef<IPersistentArray> artists = ArrayOf({"Old"});
        // The base class carries the text field and the saving, so both dialogs run through the
        // same steps and differ only in the lines they keep.
        std::unique_ptr<TDBAdminArtistListEditForm> form;
        if (c.Separators)
            form = std::make_unique<TDBAdminArtistSeparatorsEditForm>(nullptr, artists.Get());
        else
            form = std::make_unique<TDBAdminArtistGroupEditForm>(nullptr, artists.Get());
        EXPECT_EQ(form->Memo()->toPlainText(), QStringLiteral("Old"));
        form->Memo()->setPlainText(QString::fromUtf8(c.Text));
        form->accept();
        // OK replaces the contents of the array passed in: "Old" is gone in each case, and an
        // empty text leaves an empty array instead of the former lines.
        EXPECT_EQ(TDBAdminArtistListEditForm::Lines(artists.Get()), c.Kept) << c.Text;
    }

    const TRef<IPersistentArray> group = ArrayOf({"A", "B"});
    TDBAdminArtistGroupEditForm form(nullptr, group.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Artist Group"));
    EXPECT_EQ(form.Memo()->toPlainText(), QStringLiteral("A\nB"));
    form.Memo()->setPlainText(QStringLiteral("C"));
    // Cancel must leave the array as it was, so the typed text may not be written before OK.
    form.reject();
    EXPECT_EQ(TDBAdminArtistListEditForm::Lines(group.Get()), (QStringList{"A", "B"}));
}

TEST(DBAdminArtistDialogsTest, TheSeparatorDialogNamesTheBuiltInDelimiters)
{
    const TRef<IPersistentArray> separators = CreatePersistentArray();
    TDBAdminArtistSeparatorsEditForm form(nullptr, separators.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Artist Separators"));
    QStringList texts;
    // The label is not reachable by a method of its own, so the texts of all labels are collected
    // and searched.
    for (const QLabel* label : form.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("\" & \" \" FEAT. \" \" AND \" \", \" \" X \" \";\""))) << texts.join(u'|').toStdString();
}

// The folder chooser and the last chosen location are static and therefore shared by all forms of
// the process. The fixture saves the chooser, clears the location on both sides of a test and puts
// the chooser back, so that no test depends on the one before it.
class DBAdminStorageEditTest : public ::testing::Test
{
protected:
    DBAdminStorageEditTest()
    {
        fSavedChooser = TAdminStoragesEditForm::ChooseFolder;
        // LastChosenLocation hands out a reference, so clearing it here empties the shared value
        // itself.
        TAdminStoragesEditForm::LastChosenLocation().clear();
    }
    ~DBAdminStorageEditTest() override
    {
        // The choosers set by the tests capture local variables by reference and must not stay in
        // place after the test.
        TAdminStoragesEditForm::ChooseFolder = fSavedChooser;
        TAdminStoragesEditForm::LastChosenLocation().clear();
    }

    TDBDialogTestEnvironment fEnvironment;
    TRef<TAdminDialogsAccess> fAccess = MakeRef<TAdminDialogsAccess>();
    std::function<QString(QWidget*, const QString&)> fSavedChooser;
};

TEST_F(DBAdminStorageEditTest, OnlyAUserAboveLevelFiveChangesTheFieldsAndOKWaitsForALocation)
{
    struct TCase
    {
        TDBUserLevel Level;
        bool IsNew;
        const char* Location;
        bool Editable;
        bool OK;
    };
    // Two independent rules meet here. The fields open only for an administrator; a manager is not
    // enough. OK depends on the location alone: a manager with "/srv/music" cannot edit but may
    // press OK, while an administrator with an empty location may not.
    const TCase cases[] = {
        {dbulAdmin, true, "", true, false},    {dbulAdmin, false, "/srv/music", true, true},
        {dbulManager, false, "/srv/music", false, true}, {dbulManager, true, "", false, false},
        {dbulReadOnly, false, "", false, false},
    };
    for (const TCase& c : cases) {
        // Set before the form is built, because the state of the fields is checked right after
        // construction.
        fAccess->Level = c.Level;
        const TRef<IPersistentObject> storage = CreatePersistentObject();
        storage->SetString(QStringLiteral("DefaultLocation"), QString::fromUtf8(c.Location));
        int chooserCalls = 0;
        TAdminStoragesEditForm::ChooseFolder = [&](QWidget*, const QString&) {
            ++chooserCalls;
            // An empty result stands for a cancelled chooser, so the call is counted but the
            // fields keep their contents.
            return QString();
        };
        TAdminStoragesEditForm form(nullptr, c.IsNew, storage.Get(), fAccess.Get(), nullptr, &fEnvironment.Instance());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Storage"));
        EXPECT_EQ(form.NameEdit()->isEnabled(), c.Editable) << int(c.Level);
        EXPECT_EQ(form.LocationEdit()->isEnabled(), c.Editable);
        EXPECT_EQ(form.ChooseButton()->isEnabled(), c.Editable);
        EXPECT_EQ(form.OkButton()->isEnabled(), c.OK) << int(c.Level) << c.Location;
        // Called directly, past the disabled button, so the method has to check the right to edit
        // by itself.
        form.ChooseLocation();
        EXPECT_EQ(chooserCalls, c.Editable ? 1 : 0) << "the chooser only for an editor";
    }
}

TEST_F(DBAdminStorageEditTest, AChosenFolderNamesANewStorageAndOKWritesTheThreeFields)
{
    QStringList starts;
    TAdminStoragesEditForm::ChooseFolder = [&](QWidget*, const QString& iStart) {
        starts << iStart;
        return QStringLiteral("D:\\Audio\\Jingles");
    };
    const TRef<IPersistentObject> storage = CreatePersistentObject();
    TAdminStoragesEditForm form(nullptr, true, storage.Get(), fAccess.Get(), nullptr, &fEnvironment.Instance());
    form.ChooseLocation();
    // The name is the last part of the chosen path, filled in because the storage had none. The
    // backslashes have to be split on every platform, since the path may belong to another system.
    EXPECT_EQ(form.NameEdit()->text(), QStringLiteral("Jingles"));
    EXPECT_EQ(form.LocationEdit()->text(), QStringLiteral("D:\\Audio\\Jingles"));
    // Remembered as soon as the folder is chosen, before OK is pressed.
    EXPECT_EQ(TAdminStoragesEditForm::LastChosenLocation(), QStringLiteral("D:\\Audio\\Jingles"));
    EXPECT_TRUE(form.OkButton()->isEnabled());
    form.DescriptionEdit()->setText(QStringLiteral("Station IDs"));
    form.accept();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    // The values are read from the object handed to the constructor: OK writes into it, and the
    // caller sends it on.
    EXPECT_EQ(storage->FindString(QStringLiteral("Name"), QString()), QStringLiteral("Jingles"));
    EXPECT_EQ(storage->FindString(QStringLiteral("Description"), QString()), QStringLiteral("Station IDs"));
    EXPECT_EQ(storage->FindString(QStringLiteral("DefaultLocation"), QString()), QStringLiteral("D:\\Audio\\Jingles"));

    // A second storage starts at the first choice; a named one keeps its name.
    const TRef<IPersistentObject> other = CreatePersistentObject();
    other->SetString(QStringLiteral("Name"), QStringLiteral("Mine"));
    TAdminStoragesEditForm second(nullptr, true, other.Get(), fAccess.Get(), nullptr, &fEnvironment.Instance());
    TAdminStoragesEditForm::ChooseFolder = [&](QWidget*, const QString& iStart) {
        starts << iStart;
        return QStringLiteral("/srv/promos/");
    };
    second.ChooseLocation();
    EXPECT_EQ(second.NameEdit()->text(), QStringLiteral("Mine"));
    // The first chooser opened without a start folder because the fixture had cleared the
    // location; the second one received the folder chosen in the first form.
    EXPECT_EQ(starts, (QStringList{QString(), QStringLiteral("D:\\Audio\\Jingles")}));
    // The second choice was /srv/promos/, yet the remembered location is still the first one.
    EXPECT_EQ(TAdminStoragesEditForm::LastChosenLocation(), QStringLiteral("D:\\Audio\\Jingles")) << "kept";
    EXPECT_TRUE(second.OverrideLocation().isEmpty());
    EXPECT_FALSE(second.findChildren<QLineEdit*>().isEmpty());
}

// Sets up three kinds of storage, an import settings object and a context that carries the access.
// The three static hooks of the form are shared by all its instances, so they are saved here and
// restored at the end.
class DBImportSettingsConfigFormTest : public ::testing::Test
{
protected:
    DBImportSettingsConfigFormTest()
    {
        // The audio module registers these captions in the program.
        if (!FindEnumTable(EnumTypeInfo<TTranscodeCondition>()))
            RegisterEnum<TTranscodeCondition>(QStringLiteral("tc"), {"Never transcode (keep original format)",
                                                                    "Transcode if file has a different format",
                                                                    "Always transcode or reencode"});
        // In order: a real temporary folder, a storage on a database server and one on the web.
        // Only the first can be browsed as a folder. Its location ends with a slash, so paths
        // joined to it must not get a second one.
        fAccess->Storages = {{QStringLiteral("1"), QStringLiteral("Music"), fMusic.path() + u'/'},
                             {QStringLiteral("2"), QStringLiteral("Remote"), QStringLiteral("dbserver:db:2:")},
                             {QStringLiteral("3"), QStringLiteral("Web"), QStringLiteral("http://files.invalid/")}};
        // The form receives no access directly, only this context, so the value has to be in place
        // before a form is built. The cast selects the interface under which the access is stored.
        fContext->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(static_cast<IDBAccess*>(fAccess.Get())));
        fSettings = MakeInstanceObject<TDBImportSettings>(&fEnvironment.Instance());
        fSavedChooser = TDBImportSettingsConfigForm::ChooseFolder;
        fSavedEditor = TDBImportSettingsConfigForm::EditEncoderSettings;
        fSavedError = TDBImportSettingsConfigForm::ShowError;
        // Captures the fixture, which is why the destructor has to put the former function back.
        TDBImportSettingsConfigForm::ShowError = [this](QWidget*, const QString& iMessage) { fErrors << iMessage; };
    }
    ~DBImportSettingsConfigFormTest() override
    {
        TDBImportSettingsConfigForm::ChooseFolder = fSavedChooser;
        TDBImportSettingsConfigForm::EditEncoderSettings = fSavedEditor;
        TDBImportSettingsConfigForm::ShowError = fSavedError;
    }

    // Loads the settings but leaves saving to the test, so each test decides between Save and
    // reject.
    std::unique_ptr<TDBImportSettingsConfigForm> Form()
    {
        auto form = std::make_unique<TDBImportSettingsConfigForm>(nullptr, static_cast<IFormContext*>(fContext.Get()),
                                                                  &fEnvironment.Instance());
        form->Load(static_cast<IDBImportSettings*>(fSettings.Get()));
        return form;
    }

    TDBDialogTestEnvironment fEnvironment;
    QTemporaryDir fMusic;
    TRef<TAdminDialogsAccess> fAccess = MakeRef<TAdminDialogsAccess>();
    TRef<TFormContext> fContext = MakeRef<TFormContext>();
    TRef<TDBImportSettings> fSettings;
    QStringList fErrors;
    // Taken from the hooks themselves, so the types follow when a signature changes.
    decltype(TDBImportSettingsConfigForm::ChooseFolder) fSavedChooser;
    decltype(TDBImportSettingsConfigForm::EditEncoderSettings) fSavedEditor;
    decltype(TDBImportSettingsConfigForm::ShowError) fSavedError;
};

TEST_F(DBImportSettingsConfigFormTest, ADeletedStorageOpensOnTheFirstOneWhichSavingStores)
{
    // No storage has this ID, as happens when one was deleted after the settings were saved.
    fSettings->SetStorage(QStringLiteral("99"));
    fSettings->SetOverwritePolicy(opSkip);
    const std::unique_ptr<TDBImportSettingsConfigForm> form = Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Import Settings"));
    // The full list is compared: opening the form asks for the storages exactly once.
    EXPECT_EQ(fAccess->Requests, QStringList{"GET /storages"});
    ASSERT_EQ(form->StorageCombo()->count(), 3);
    EXPECT_EQ(form->StorageCombo()->currentIndex(), 0);
    EXPECT_EQ(form->OverwritePolicyCombo()->currentText(), QStringLiteral("Skip"));
    EXPECT_EQ(form->OverwritePolicyCombo()->count(), 4);
    EXPECT_EQ(form->TranscodeConditionCombo()->itemText(1), QStringLiteral("Transcode if file has a different format"));
    EXPECT_EQ(form->ImportTasksList()->item(0)->text(), QStringLiteral("Read KMD file"));
    // The entry "Read KMD file" stands for fitKMD, which must be missing from the set after
    // saving.
    form->ImportTasksList()->item(0)->setCheckState(Qt::Unchecked);
    form->Save(static_cast<IDBImportSettings*>(fSettings.Get()));
    // The form shows the first storage in place of the unknown one, and saving stores what is
    // shown, so 99 is replaced by 1 even though the user never touched the box.
    EXPECT_EQ(fSettings->GetStorage(), QStringLiteral("1"));
    EXPECT_FALSE(fSettings->GetImportTasks().Contains(fitKMD));
    // Loaded, shown and saved without a change: the round trip must keep the policy.
    EXPECT_EQ(fSettings->GetOverwritePolicy(), opSkip);
}

TEST_F(DBImportSettingsConfigFormTest, OnlyALocalStorageOffersTheSubfolderPicker)
{
    const std::unique_ptr<TDBImportSettingsConfigForm> form = Form();
    // Same order as the storages of the fixture: local folder, database server, web.
    const bool expected[] = {true, false, false};
    for (int storage = 0; storage < 3; ++storage) {
        form->StorageCombo()->setCurrentIndex(storage);
        EXPECT_EQ(form->SubfolderButton()->isEnabled(), expected[storage]) << storage;
        EXPECT_TRUE(form->SubfolderEdit()->isEnabled()) << "typing stays possible";
    }
    // A remote storage cannot be browsed, but a typed subfolder must still be saved together with
    // its ID.
    form->StorageCombo()->setCurrentIndex(1);
    form->SubfolderEdit()->setText(QStringLiteral("Incoming"));
    form->Save(static_cast<IDBImportSettings*>(fSettings.Get()));
    EXPECT_EQ(fSettings->GetStorage(), QStringLiteral("2"));
    EXPECT_EQ(fSettings->GetStorageSubfolder(), QStringLiteral("Incoming"));
}

TEST_F(DBImportSettingsConfigFormTest, TheSubfolderStaysInsideTheStorage)
{
    struct TCase
    {
        const char* Subfolder;
        bool Refused;
    };
    // CheckSubfolder returns an error text, empty when the folder is accepted. Absolute paths are
    // refused in both notations. Two dots count only as a whole path part, so "a..b" passes, while
    // "Pop\..\..\x" goes one level down and two up and so leaves the storage.
    const TCase typed[] = {{"", false},          {"Pop/2024", false}, {"a..b", false}, {"/etc", true},
                           {"C:\\Windows", true}, {"../other", true},  {"Pop\\..\\..\\x", true}};
    for (const TCase& c : typed)
        EXPECT_EQ(!TDBImportSettingsConfigForm::CheckSubfolder(QString::fromUtf8(c.Subfolder)).isEmpty(), c.Refused)
            << c.Subfolder;

    const std::unique_ptr<TDBImportSettingsConfigForm> form = Form();
    const QString root = fMusic.path();
    QStringList starts;
    TDBImportSettingsConfigForm::ChooseFolder = [&](QWidget*, const QString&, const QString& iStart) {
        starts << iStart;
        // Below the storage, so only the rest after the root, "Pop/New", may end up in the field.
        return root + QStringLiteral("/Pop/New");
    };
    form->SubfolderEdit()->setText(QStringLiteral("Pop"));
    form->SelectSubfolder();
    // The chooser opens in the folder already typed, joined to the storage with a single slash.
    EXPECT_EQ(starts, QStringList{root + QStringLiteral("/Pop")});
    EXPECT_EQ(form->SubfolderEdit()->text(), QStringLiteral("Pop/New"));
    EXPECT_TRUE(fErrors.isEmpty());

    TDBImportSettingsConfigForm::ChooseFolder = [&](QWidget*, const QString&, const QString&) {
        // Begins with the same characters as the root but is a folder next to it. A comparison of
        // the bare text would let it through; the check has to respect the end of the folder name.
        return root + QStringLiteral("-other/x");
    };
    form->SelectSubfolder();
    EXPECT_EQ(form->SubfolderEdit()->text(), QStringLiteral("Pop/New")) << "a folder beside the storage is refused";
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors[0].contains(QStringLiteral("is not inside the storage")));
}

TEST_F(DBImportSettingsConfigFormTest, CancelKeepsTheEncoderSettingsAlthoughEditWasConfirmed)
{
    // Holds on to the object inside the settings, so its bitrate can be read again after the form
    // is gone.
    const TRef<IFileEncoderSettings> encoder = fSettings->GetTranscodeSettings();
    ASSERT_TRUE(encoder);
    const int before = encoder->GetBitrate();
    TDBImportSettingsConfigForm::EditEncoderSettings = [&](TDBImportSettingsConfigForm&, IFileEncoderSettings* iSettings) {
        // Changes the object it is given, as the real editor would. The form must therefore pass a
        // copy and not the object held by the settings.
        iSettings->SetBitrate(before + 64);
        return true;
    };
    {
        const std::unique_ptr<TDBImportSettingsConfigForm> form = Form();
        form->EditTranscodeSettings();
        EXPECT_EQ(form->WorkingTranscodeSettings()->GetBitrate(), before + 64);
        form->reject();
    }
    EXPECT_EQ(encoder->GetBitrate(), before);

    TDBImportSettingsConfigForm::EditEncoderSettings = [&](TDBImportSettingsConfigForm&, IFileEncoderSettings* iSettings) {
        // Changes the bitrate and then reports a cancel, so the return value alone decides whether
        // the form takes the change over.
        iSettings->SetBitrate(before + 128);
        return false;
    };
    const std::unique_ptr<TDBImportSettingsConfigForm> form = Form();
    const QString summary = form->TargetFormatLabel()->text();
    form->EditTranscodeSettings();
    EXPECT_EQ(form->TargetFormatLabel()->text(), summary) << "a cancelled edit shows the old format";
    TDBImportSettingsConfigForm::EditEncoderSettings = [&](TDBImportSettingsConfigForm&, IFileEncoderSettings* iSettings) {
        iSettings->SetBitrate(before + 64);
        return true;
    };
    form->EditTranscodeSettings();
    form->Save(static_cast<IDBImportSettings*>(fSettings.Get()));
    // Asks the settings again instead of using the reference from the start, because saving may
    // put another object in place.
    EXPECT_EQ(fSettings->GetTranscodeSettings()->GetBitrate(), before + 64) << "OK hands the copy over";
}

TEST_F(DBImportSettingsConfigFormTest, TheFormIsTheRegisteredDialogOfImportSettings)
{
    // Asks by class and settings object, without building a form: this is the check by which a
    // dialog is matched to the object it can edit.
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TDBImportSettingsConfigForm>(),
                                          static_cast<IDBImportSettings*>(fSettings.Get())));
}
