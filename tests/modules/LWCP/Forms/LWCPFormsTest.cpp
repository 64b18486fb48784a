#include "modules/LWCP/Forms/LWCPRemoteConfigForms.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/LWCP/VXLWCPRemote.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

class LWCPFormsTest : public TRemoteTest
{
protected:
    LWCPFormsTest() { RegisterActionEnumerationTables(); }
};

TEST_F(LWCPFormsTest, TheVXFormEditsTheLoginAndTheMonitorShowsTheLastFiftyLines)
{
    const TRef<TVXLWCPRemote> remote = Make<TVXLWCPRemote>();
    remote->SetUser(QStringLiteral("op"));
    remote->SetPassword(QStringLiteral("secret"));
    remote->SetStudio(QStringLiteral("2"));
    TVXLWCPRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.UserEdit()->text(), QStringLiteral("op"));
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.StudioEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("20518"));
    form.StudioEdit()->setText(QStringLiteral("Studio B"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetStudio(), QStringLiteral("Studio B"));
    EXPECT_EQ(remote->GetPassword(), QStringLiteral("secret"));

    for (int line = 1; line <= 60; ++line)
        form.AddMonitorLine(line % 2 ? QStringLiteral("send") : QStringLiteral("receive"), QStringLiteral("line %1").arg(line));
    const QStringList shown = form.Monitor()->toPlainText().split(u'\n');
    ASSERT_EQ(shown.size(), TBaseLWCPRemoteConfigForm::cMonitorLines);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral(": send: line 11"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.last().endsWith(QStringLiteral(": receive: line 60")));
}

TEST_F(LWCPFormsTest, TheMonitorFollowsTheRemotesMessages)
{
    const TRef<TVXLWCPRemote> remote = Make<TVXLWCPRemote>();
    TVXLWCPRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    // The copy for observers goes out first; the send itself fails, no
    // connection being up.
    EXPECT_ANY_THROW(remote->SendCommand(QStringLiteral("drop"), QStringLiteral("studio.line"), QString()));
    const QDeadlineTimer deadline(10000);
    while (!form.Monitor()->toPlainText().contains(QStringLiteral("send: drop studio.line")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(form.Monitor()->toPlainText().contains(QStringLiteral(": send: drop studio.line")))
        << form.Monitor()->toPlainText().toStdString();
}

} // namespace
