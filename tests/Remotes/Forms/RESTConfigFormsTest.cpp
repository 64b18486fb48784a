/*
 * Covers the forms for the REST command action, the REST remote and the Stream Deck remote,
 * together with user management and the permission dialog reached from them. Most tests load an
 * object into a form, check captions and defaults, edit the widgets, save and read the object
 * back. Two tests put something in place for their own duration, a user management runner and a
 * factory, and take it away again, because both refer to local variables. Form lookup uses the
 * process-wide registry that the fixture fills once.
 */
#include "Remotes/Forms/RESTActionConfigForms.h"
#include "Remotes/Forms/RESTRemoteConfigForm.h"
#include "Remotes/Forms/StreamDeckRemoteConfigForm.h"
#include "DB/Auth/UserManagementRunner.h"

#include "Classes/Config/ConfigStringList.h"
#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "Classes/Objects/Module.h"
#include "Remotes/REST/ItemLoggerRESTPlugin.h"
#include "Remotes/REST/RESTActions.h"
#include "Remotes/Forms/RemotesFormsModule.h"
#include "Remotes/REST/RESTModule.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/REST/StreamDeckRemote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace {

// Fills the form registry when the first test is constructed and skips it for the later ones,
// since the static local is initialized once per process. The caption helpers let a test name the
// expected texts without an accessor for each label.
class RESTConfigFormsTest : public TRemoteTest
{
protected:
    RESTConfigFormsTest()
    {
        RegisterActionEnumerationTables();
        // The modules register their forms once per process, as at start-up.
        static const bool registered = [] {
            // Takes classes and priorities from the module's attributes, so the lookup test runs
            // against what the module really declares.
            for (const ProvidesFormAttribute* form : ClassOf<TRemotesFormsModule>()->Attributes<ProvidesFormAttribute>())
                FormClassRegistry().RegisterClass(form->FormClassType(), form->Priority());
            return true;
        }();
        (void)registered;
    }

    // The texts of every group box and label of iForm, for caption checks.
    static QStringList Captions(const QWidget& iForm)
    {
        QStringList texts;
        // findChildren searches the whole widget tree, so texts on tabs that are not in front are
        // found as well.
        for (const QGroupBox* group : iForm.findChildren<QGroupBox*>())
            texts.append(group->title());
        for (const QLabel* label : iForm.findChildren<QLabel*>())
            texts.append(label->text());
        // QAbstractButton takes in check boxes as well as push buttons, which is why "Use
        // SSL/HTTPS" can be looked up like "Sign In...".
        for (const QAbstractButton* button : iForm.findChildren<QAbstractButton*>())
            texts.append(button->text());
        return texts;
    }

    // Checks that each expected text occurs somewhere, whole and with the same case. Additional
    // captions do not matter, and neither do order or place.
    static void ExpectCaptions(const QWidget& iForm, const QStringList& iExpected)
    {
        const QStringList captions = Captions(iForm);
        // EXPECT and not ASSERT, so that one run reports all the missing captions.
        for (const QString& caption : iExpected)
            EXPECT_TRUE(captions.contains(caption)) << caption.toStdString() << " missing";
    }
};

TEST_F(RESTConfigFormsTest, EachRESTObjectGetsItsForm)
{
    // Holds a reference to each object next to its expected form, so the objects live as long as
    // the table.
    struct TCase
    {
        TRef<IInterface> Object;
        TClass Form;
    } cases[] = {
        {MakeInstanceObject<TRESTExecuteCommandAction>(&fInstance), ClassOf<TRESTExecuteCommandActionConfigForm>()},
        {Make<TRESTRemote>(), ClassOf<TRESTRemoteConfigForm>()},
        {Make<TStreamDeckRemote>(), ClassOf<TStreamDeckRemoteConfigForm>()},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Form->ClassName().toStdString());
        EXPECT_EQ(TBaseConfigForm::FindFormClass(test.Object.Get()), test.Form);
    }
}

TEST_F(RESTConfigFormsTest, TheRESTActionFormLoadsAndSavesServerSignInAndCommand)
{
    // The action is made with fInstance, unlike the remotes below, which Make creates without it.
    const TRef<TRESTExecuteCommandAction> action = MakeInstanceObject<TRESTExecuteCommandAction>(&fInstance);
    action->SetField(QStringLiteral("Host"), QStringLiteral("studio2"));
    action->SetField(QStringLiteral("Password"), QStringLiteral("s3cret"));
    action->SetField(QStringLiteral("Token"), QStringLiteral("tok"));
    action->SetField(QStringLiteral("Command"), QStringLiteral("PLAYLIST 1 NEXT"));

    TRESTExecuteCommandActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Options"));
    ExpectCaptions(form, {"REST Server", "Host name or IP:", "Port:", "Use SSL/HTTPS", "Path:",
                          "(leave empty to use default path)", "Authentication", "User:", "Password:", "or",
                          "Token:", "Sign In...", "Command"});
    // Host and command were set through the fields above; the port was not, so 9300 is the
    // default.
    EXPECT_EQ(form.HostEdit()->text(), QStringLiteral("studio2"));
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("9300"));
    EXPECT_FALSE(form.UseSSLCheck()->isChecked());
    EXPECT_EQ(form.CommandCombo()->currentText(), QStringLiteral("PLAYLIST 1 NEXT"));
    EXPECT_TRUE(form.CommandCombo()->isEditable());
    EXPECT_EQ(form.CommandCombo()->maxVisibleItems(), 20);
    // Secrets are there to be replaced, never to be read off the screen.
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    // The token gives access just as the password does, so it has to be masked in the same way.
    EXPECT_EQ(form.TokenEdit()->echoMode(), QLineEdit::Password);

    form.PortEdit()->clear();
    // Typed key by key, so the field's input check sees each character. The x is refused and the
    // rest stays: "93x01" becomes "9301".
    QTest::keyClicks(form.PortEdit(), QStringLiteral("93x01"));
    form.UseSSLCheck()->setChecked(true);
    form.PathEdit()->setText(QStringLiteral("/api"));
    form.UserEdit()->setText(QStringLiteral("ops"));
    // Clears one of the two sign-in values and leaves the other, to show that Save treats them
    // separately.
    form.TokenEdit()->clear();
    form.CommandCombo()->setEditText(QStringLiteral("AUTOMATION 1 ON"));
    // Asked before Save, so the address has to come from the widgets: SSL gives https, then host,
    // port 9301 and the path /api, followed by the token route.
    EXPECT_EQ(form.TokenURL(), QStringLiteral("https://studio2:9301/api/auth/token"));
    form.Save(action.Get());
    EXPECT_EQ(action->GetBaseURL(), QStringLiteral("https://studio2:9301/api")) << "digits only in the port";
    EXPECT_EQ(action->GetField(QStringLiteral("User")).toString(), QStringLiteral("ops"));
    // The masked field was not touched, so saving must hand back the real password and not the
    // characters shown for it.
    EXPECT_EQ(action->GetField(QStringLiteral("Password")).toString(), QStringLiteral("s3cret"));
    // An emptied token is stored as empty; the old one must not be kept.
    EXPECT_EQ(action->GetField(QStringLiteral("Token")).toString(), QString());
    EXPECT_EQ(action->GetField(QStringLiteral("Command")).toString(), QStringLiteral("AUTOMATION 1 ON"));
}

TEST_F(RESTConfigFormsTest, TheRESTRemoteFormEditsServerTLSFilesAndFileServer)
{
    const TRef<TRESTRemote> remote = Make<TRESTRemote>();
    // The three lines differ from what an untouched remote would show, so the checks below prove
    // that the form reads the configuration. The remaining fields show their defaults.
    remote->SetConfig(MakeRef<TConfigStringList>(QStringList{"ServerMode=Both", "SSLKeyFile=/etc/k.key",
                                                             "FileServerPrefix=/web"})
                          .Get());
    TRESTRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure REST Remote"));
    EXPECT_EQ(form.MainTabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.MainTabs()->tabText(1), QStringLiteral("File Server"));
    ExpectCaptions(form, {"Server Settings", "HTTP Port:", "HTTPS Port:", "Mode:", "SSL Certificate Files",
                          "Certificate:", "Key:", "Root Certificate:", "User Management", "Database:",
                          "Manage Users...", "File Server", "Enable File Server", "Allow unauthenticated access",
                          "URL Prefix:", "Document Root:"});
    // ASSERT, because the entries are read by index right after this.
    ASSERT_EQ(form.ModeCombo()->count(), 3);
    EXPECT_EQ(form.ModeCombo()->itemText(0), QStringLiteral("HTTP only"));
    EXPECT_EQ(form.ModeCombo()->itemText(1), QStringLiteral("HTTPS only"));
    EXPECT_EQ(form.ModeCombo()->itemText(2), QStringLiteral("HTTP and HTTPS"));
    // The stored mode is a word and the list works with positions: "Both" is entry 2, "HTTPS"
    // entry 1 and "HTTP" entry 0. The saves below cover the other two.
    EXPECT_EQ(form.ModeCombo()->currentIndex(), 2);
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("9300"));
    EXPECT_EQ(form.SSLPortEdit()->text(), QStringLiteral("9301"));
    EXPECT_EQ(form.KeyFileEdit()->text(), QStringLiteral("/etc/k.key"));
    EXPECT_EQ(form.FileServerPrefixEdit()->text(), QStringLiteral("/web"));
    EXPECT_EQ(form.DatabaseCombo()->currentText(), QStringLiteral("Local configuration (auth.db file)"));
    // Holds as long as no runner is installed; the next test installs one and must remove it again
    // for this check to work in any order.
    EXPECT_FALSE(form.ManageUsersButton()->isEnabled()) << "no user management window loaded";

    form.ModeCombo()->setCurrentIndex(1);
    form.PortEdit()->setText(QStringLiteral("8080"));
    form.SSLPortEdit()->setText(QStringLiteral("8443"));
    form.BindIPEdit()->setText(QStringLiteral("127.0.0.1"));
    form.CertificateFileEdit()->setText(QStringLiteral("/etc/c.pem"));
    form.FileServerEnabledCheck()->setChecked(true);
    form.FileServerUnauthenticatedCheck()->setChecked(true);
    form.FileServerDocumentRootEdit()->setText(QStringLiteral("/srv/www"));
    form.Save(remote.Get());
    // Field names with the values expected after saving. The key file and the URL prefix were not
    // edited and must keep what was loaded, and the empty database stands for the local file shown
    // in the list.
    const struct
    {
        const char* Field;
        QVariant Value;
    } saved[] = {
        {"ServerMode", QStringLiteral("HTTPS")},
        {"Port", 8080},
        {"SSLPort", 8443},
        {"BindIP", QStringLiteral("127.0.0.1")},
        {"SSLCertificateFile", QStringLiteral("/etc/c.pem")},
        {"SSLKeyFile", QStringLiteral("/etc/k.key")},
        {"FileServerEnabled", true},
        {"FileServerUnauthenticated", true},
        {"FileServerPrefix", QStringLiteral("/web")},
        {"FileServerDocumentRoot", QStringLiteral("/srv/www")},
        {"AuthDatabase", QString()},
    };
    // Both sides are compared as text, so 8080 matches "8080" and true matches "true", whatever
    // type the field returns.
    for (const auto& field : saved)
        EXPECT_EQ(remote->GetField(QLatin1String(field.Field)).toString(), field.Value.toString()) << field.Field;

    // A second save from the same form, which covers the one mode not tried so far.
    form.ModeCombo()->setCurrentIndex(0);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetField(QStringLiteral("ServerMode")).toString(), QStringLiteral("HTTP"));
}

TEST_F(RESTConfigFormsTest, ManageUsersOpensTheWindowOnTheLocalAuthenticationFile)
{
    // A folder of its own, so the user database created here is new and disappears with the test.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The root folder is passed with a trailing slash, which QTemporaryDir::path does not supply.
    fInstance.SetRootFolder(root.path() + u'/');
    // The database file is created inside this folder, and SQLite for one does not create missing
    // folders, so it has to exist first.
    ASSERT_TRUE(QDir().mkpath(fInstance.GetConfigFolder()));
    qint64 scopeID = 0;
    bool editable = false;
    // Takes the place of the real window. It notes what it is given and returns at once, so the
    // click below does not wait for a user. The locals are captured by reference, which is why the
    // results can be checked after the form has gone.
    SetUserManagementRunner([&](QWidget*, TSimpleAuthManager& iManager, TEditPermissionsEvent iOnEditPermissions) {
        scopeID = iManager.ScopeID();
        // True when a handler was passed along, meaning that the window could offer editing of
        // permissions.
        editable = bool(iOnEditPermissions);
        // The REST remote's permission set with its summary.
        EXPECT_EQ(iManager.CloneDefaultPermissions()->GetSummary(), QString());
    });
    {
        TRESTRemoteConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(Make<TRESTRemote>().Get());
        // The counterpart of the check in the previous test: with a runner installed before the
        // form is created, the button can be used.
        ASSERT_TRUE(form.ManageUsersButton()->isEnabled());
        form.ManageUsersButton()->click();
    }
    // The runner is shared beyond this test and captures its locals, so it must be removed before
    // they go out of scope.
    SetUserManagementRunner({});
    // Still 0 if the runner was not called, so this also proves that the click reached it.
    EXPECT_GT(scopeID, 0);
    EXPECT_TRUE(editable);
    // Opening user management is expected to create the local database file in the configuration
    // folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("auth.db"))));
}

TEST_F(RESTConfigFormsTest, AnAuthDatabaseTheListDoesNotOfferSurvivesTheDialog)
{
    const TRef<TRESTRemote> remote = Make<TRESTRemote>();
    // A name the form does not know from its own list. Losing it on a plain open and save would
    // silently switch the remote to another user database.
    remote->SetAuthDatabase(QStringLiteral("central"));
    TRESTRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.DatabaseCombo()->currentText(), QStringLiteral("central"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetAuthDatabase(), QStringLiteral("central"));
    // Entry 0 is the local file, stored as an empty name, so choosing it must replace "central".
    form.DatabaseCombo()->setCurrentIndex(0);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetAuthDatabase(), QString());
}

TEST_F(RESTConfigFormsTest, PermissionChoicesListTheFileServerFirstThenEveryPlugin)
{
    // An empty factory with one plug-in provided by hand, so that the expected list does not
    // depend on what else a program registers.
    TFactory factory(&fInstance, TFactoryConstructors());
    fInstance.SetFactory(&factory);
    ProvideClass(&factory, ClassOf<TItemLoggerRESTPlugin>(), 0);
    const QList<TRESTPermissionChoice> choices = TEditPermissionsDialog::Choices(&fInstance);
    // Taken back before the checks, as the factory is a local object and fInstance must not keep
    // its address.
    fInstance.SetFactory(nullptr);
    QStringList ids, captions;
    for (const TRESTPermissionChoice& choice : choices) {
        ids.append(choice.ID);
        captions.append(choice.Caption);
    }
    // Four entries appear without being provided here; the fifth is the plug-in added above. The
    // order is part of the check, as the dialog's rows and its result follow it.
    EXPECT_EQ(ids, (QStringList{"FileServer", "ExecuteCommand", "ExecuteActions", "GeneralRead", "ItemLogger"}));
    EXPECT_EQ(captions.first(), QStringLiteral("File Server"));
    // Plug-ins show their ID with a description in brackets, while the file server has a plain
    // caption.
    EXPECT_EQ(captions[1], QStringLiteral("ExecuteCommand (Command execution)"));
    EXPECT_EQ(captions.last(), QStringLiteral("ItemLogger (Item logging injection)"));

    // Checked where the set names the plug-in (any case); the result keeps
    // the choices' order and drops what is not offered.
    const TRef<TRESTPermissions> permissions =
        MakeRef<TRESTPermissions>(QStringList{"itemlogger", "Gone", "FileServer"});
    // Gets the choices as a list, so the dialog can be tested after the factory has been
    // withdrawn.
    TEditPermissionsDialog dialog(nullptr, choices, *permissions);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Permissions"));
    // One row per choice; the row numbers used below rely on this.
    ASSERT_EQ(dialog.ChoiceList()->count(), choices.size());
    // "itemlogger" matches ItemLogger despite its case, "Gone" has no row and drops out, and
    // FileServer comes first although the set named it last.
    EXPECT_EQ(dialog.CheckedIDs(), (QStringList{"FileServer", "ItemLogger"}));
    dialog.ChoiceList()->item(0)->setCheckState(Qt::Unchecked);
    // With row 0 cleared and row 1 checked, ExecuteCommand takes the place of FileServer and
    // ItemLogger stays.
    dialog.ChoiceList()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.CheckedIDs(), (QStringList{"ExecuteCommand", "ItemLogger"}));
}

TEST_F(RESTConfigFormsTest, TheStreamDeckFormEditsPortAndNetworkAccess)
{
    const TRef<TStreamDeckRemote> remote = Make<TStreamDeckRemote>();
    TStreamDeckRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.MainTabs()->tabText(0), QStringLiteral("General"));
    // These two texts are compared in full, unlike the captions below, which are just looked up
    // among all labels and buttons.
    EXPECT_EQ(form.IntroLabel()->text(),
              QStringLiteral("In order to use Elgato Stream Deck for remote control, this remote must be added and enabled."));
    EXPECT_EQ(form.SoftwareLabel()->text(), QStringLiteral("Additionally, you must install the Stream Deck software "
                                                           "from Elgato, and install the required plugin."));
    ExpectCaptions(form, {"Advanced Settings", "HTTP Port:", "Allow connections from other computers",
                          "Click here to install the plugin"});
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("10810"));
    // Connections from other computers are off by default and have to be allowed by choice.
    EXPECT_FALSE(form.AllowNetworkCheck()->isChecked());
    // The package is expected next to the executable. Comparing absolute paths avoids differences
    // in how the same folder is written; the file itself need not exist for this check.
    EXPECT_EQ(QFileInfo(TStreamDeckRemoteConfigForm::PluginPackageFile()).absolutePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath());

    form.PortEdit()->clear();
    // The x is refused while typing, so "1x2345" leaves 12345, which still lies within the port
    // range that ends at 65535.
    QTest::keyClicks(form.PortEdit(), QStringLiteral("1x2345"));
    form.AllowNetworkCheck()->setChecked(true);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetField(QStringLiteral("Port")).toInt(), 12345);
    EXPECT_TRUE(remote->GetField(QStringLiteral("AllowNetwork")).toBool());
}

} // namespace
