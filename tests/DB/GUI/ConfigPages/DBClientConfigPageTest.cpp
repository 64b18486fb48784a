// The database server client's settings dialog offscreen against the
// database server over HTTPS (a test certificate authority, the server's
// HTTPS port): login, the ID from "/config/dbid", stations and a token
// from the server, and the transcoding page's nine purposes.

#include "modules/DBClient/Forms/DBClientDatabaseConfigForm.h"

#include "DB/GUI/ConfigPages/DBConnectionPagesTestSupport.h"
#include "DB/GUI/Forms/ComboBoxEditLink.h"
#include "GUI/BaseConfigForm.h"
#include "Support/TestCertificate.h"
#include "modules/DBClient/DBClientDatabase.h"
#include "modules/DBClient/Forms/DBClientFormsModule.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two programs run in one process: the server program hosts the served library, the client program
// owns the connection object and the dialog under test. A test starts the HTTPS server, loads the
// dialog from the connection, edits its fields and calls the actions behind its buttons. What the
// dialog would show or ask ends up in the answers object.
class DBClientConfigPageTest : public ::testing::Test
{
protected:
    DBClientConfigPageTest()
        : fServed(fServerProgram, seSQLite)
        , fClient(MakeInstanceObject<TDBClientDatabase>(fClientProgram.Instance()))
        , fForm(nullptr, nullptr, fClientProgram.Instance())
    {
        // With the prompts replaced, no modal dialog opens that would wait for a user.
        fAnswers.Attach(fForm);
    }

    // The server on HTTPS only, its authority trusted by this process.
    void StartHTTPS()
    {
        ASSERT_TRUE(fAuthority.Valid());
        // Held in a member because the trust has to last for the whole test, beyond the end of
        // this method.
        fTrust = std::make_unique<TTrustedCertificate>(fAuthority.AuthorityFile());
        TDBServerSlot& slot = fServed.Slot();
        slot.SetServerMode(smHTTPS);
        slot.SetSSLCertificateFile(fAuthority.CertificateFile());
        slot.SetSSLKeyFile(fAuthority.KeyFile());
        fServed.Start();
        // The port is read from the slot after the start, and 0 counts as not listening. The
        // server's log goes into the failure text.
        ASSERT_NE(slot.GetListeningSSLPort(), 0) << fServed.Log().join(u'\n').toStdString();
    }

    // The order of the members matters: both programs are built before the library, the connection
    // and the form that use them, and are destroyed after them. The authority likewise outlives
    // the trust object made from its file.
    TTestProgram fServerProgram;
    TTestProgram fClientProgram;
    TServedLibrary fServed;
    TTestCertificateAuthority fAuthority;
    std::unique_ptr<TTrustedCertificate> fTrust;
    TRef<TDBClientDatabase> fClient;
    TDBClientDatabaseConfigForm fForm;
    TPageAnswers fAnswers;
};

TEST_F(DBClientConfigPageTest, TheEditedServerAnswersOverHTTPS)
{
    // The server has to run before the port field can be filled, since its port is only known
    // then.
    StartHTTPS();
    fForm.Load(fClient.Get());
    fForm.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    fForm.PortEdit()->setText(QString::number(fServed.Slot().GetListeningSSLPort()));
    fForm.UseSSLCheck()->setChecked(true);
    EXPECT_EQ(fForm.GetServerURLFromSettings(),
              QStringLiteral("https://127.0.0.1:%1").arg(fServed.Slot().GetListeningSSLPort()));
    fForm.CredentialsRadio()->setChecked(true);
    fForm.AuthUserEdit()->setText(TServedLibrary::cManager.Name);
    fForm.AuthPasswordEdit()->setText(TServedLibrary::cManager.Password);

    // Nothing has been saved to the connection yet, so a successful login shows that the action
    // works on the edited fields.
    fForm.TestLogin();
    EXPECT_EQ(fAnswers.Messages, QStringList{QStringLiteral("Database login OK.")})
        << fAnswers.Errors.join(u'\n').toStdString();
    fForm.RefreshDatabaseID();
    EXPECT_EQ(fForm.DatabaseIDEdit()->text(), fServed.DatabaseID());

    fForm.StationEdit()->setText(QStringLiteral("1"));
    // Row 0 is taken in the station dialog. Its lines have the form number=name, so the first one
    // starts with "1=".
    fAnswers.StationChoice = 0;
    fForm.SelectStation();
    ASSERT_FALSE(fAnswers.StationLines.isEmpty()) << fAnswers.Errors.join(u'\n').toStdString();
    EXPECT_TRUE(fAnswers.StationLines.first().startsWith(QStringLiteral("1=")));

    // These are the answers to the sign-in prompt, separate from the user and password fields
    // filled above. On success the form stores the token and switches the login method to it.
    fAnswers.SignInUser = TServedLibrary::cManager.Name;
    fAnswers.SignInPassword = TServedLibrary::cManager.Password;
    fForm.SignIn();
    EXPECT_TRUE(fAnswers.Errors.isEmpty()) << fAnswers.Errors.join(u'\n').toStdString();
    EXPECT_FALSE(fForm.AuthTokenEdit()->text().isEmpty());
    EXPECT_TRUE(fForm.TokenRadio()->isChecked());
    // Messages accumulate, so without clearing them the list would hold two equal texts and the
    // comparison would fail.
    fAnswers.Messages.clear();
    fForm.TestLogin();
    EXPECT_EQ(fAnswers.Messages, QStringList{QStringLiteral("Database login OK.")})
        << fAnswers.Errors.join(u'\n').toStdString();

    // Saved: the fields, the method and the token; the URL has no credentials.
    fForm.Save(fClient.Get());
    EXPECT_EQ(fClient->GetPort(), fServed.Slot().GetListeningSSLPort());
    EXPECT_TRUE(fClient->GetUseSSL());
    EXPECT_EQ(fClient->GetAuthMethod(), amToken);
    EXPECT_EQ(fClient->GetAuthToken(), fForm.AuthTokenEdit()->text());
    // In a URL the "@" separates user information from the host, so its absence shows that neither
    // password nor token was put in front of the host.
    EXPECT_FALSE(fClient->GetServerURL().contains(u'@'));

    // Plain HTTP to the HTTPS port fails with a message; the ID stays.
    fForm.UseSSLCheck()->setChecked(false);
    // The port field still names the HTTPS port; only the scheme has changed. Exactly one error is
    // expected from the one call.
    fAnswers.Errors.clear();
    fForm.RefreshDatabaseID();
    EXPECT_EQ(fAnswers.Errors.size(), 1);
    EXPECT_EQ(fForm.DatabaseIDEdit()->text(), fServed.DatabaseID());
}

TEST_F(DBClientConfigPageTest, TheTranscodingPageHasNinePurposesAndKeepsAnOpenCell)
{
    fForm.Load(fClient.Get());
    QTreeWidget* list = fForm.QualityList();
    // An assertion that ends the test, because the loop below dereferences the items of nine rows.
    ASSERT_EQ(list->topLevelItemCount(), 9);
    const char* const purposes[] = {"On Air Playback", "PFL",    "Voice Tracking", "Mixdown", "Analysis",
                                    "Import",          "Export", "Update Dynamic Content", "Other"};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(0), QLatin1String(purposes[row]));
        EXPECT_EQ(list->topLevelItem(row)->text(1), QStringLiteral("Default"));
    }
    // Column 0 is not editable; column 1 opens the list of qualities.
    fForm.StartEdit(2, 0);
    EXPECT_EQ(fForm.EditLink(), nullptr);
    fForm.StartEdit(2, 1);
    ASSERT_NE(fForm.EditLink(), nullptr);
    QComboBox* box = fForm.EditLink()->ComboBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 4);
    // Chosen by its text, so the test does not depend on the order of the four qualities.
    box->setCurrentIndex(box->findText(QStringLiteral("Low")));

    // OK with the cell still open keeps its value.
    fForm.DatabaseIDEdit()->setText(QStringLiteral("some-id"));
    // The value -1 is neither Accepted nor Rejected, so the result checked below can only come
    // from accept().
    fForm.setResult(-1);
    fForm.accept();
    EXPECT_EQ(fForm.result(), QDialog::Accepted);
    // Read from the connection and not from the form: accept() has to write the open cell through
    // to the object given to Load. Row 2 maps to apVT, while the untouched row 0, apOnAir, stays
    // at the default.
    const TAudioQualityMapping mapping = fClient->GetAudioQualityMapping();
    EXPECT_EQ(mapping[apVT], aqLow);
    EXPECT_EQ(mapping[apOnAir], aqDefault);

    // Loaded again, the row shows it.
    TDBClientDatabaseConfigForm again(nullptr, nullptr, fClientProgram.Instance());
    again.Load(fClient.Get());
    EXPECT_EQ(again.QualityList()->topLevelItem(2)->text(1), QStringLiteral("Low"));

    // The dialog classes are registered first, then the lookup by the connection object has to
    // find this form.
    MakeInstanceObject<TDBClientFormsModule>(fClientProgram.Instance())->InitializeClasses();
    TClass formClass;
    ASSERT_TRUE(TBaseConfigForm::TryGetClassForObject(fClient.Get(), formClass));
    EXPECT_EQ(formClass, ClassOf<TDBClientDatabaseConfigForm>());
}

} // namespace
