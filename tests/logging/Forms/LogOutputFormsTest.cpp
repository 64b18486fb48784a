#include "logging/Forms/ItemLogOutputConfigForms.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LocalSettings.h"
#include "Support/ExternalProcess.h"
#include "logging/Database/DatabaseLogInterface.h"
#include "logging/EmailLogInterface.h"
#include "logging/FileLogInterface.h"
#include "logging/Forms/LogInterfacesConfigPageForm.h"
#include "logging/Forms/SystemLogInterfaceConfigForms.h"
#include "logging/HTTPLogInterfaces.h"
#include "logging/LoggingTestSupport.h"
#include "logging/NowPlayingLogInterfaces.h"
#include "logging/StreamingLogInterfaces.h"
#include "logging/SystemLogInterfaces.h"
#include "logging/XMLLogInterface.h"

#include <QCheckBox>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using TOutputMaker = std::function<TRef<IConfigObject>(IInstanceData*)>;

template <class T>
TOutputMaker Maker()
{
    return [](IInstanceData* iInstance) { return TRef<IConfigObject>(MakeInstanceObject<T>(iInstance).Get()); };
}

struct TLink
{
    QString Key;
    QObject* Control;
};

// The form's linked controls, as the binding walks them.
QList<TLink> LinksOf(TBaseConfigForm& iForm)
{
    QList<TLink> links;
    const TConstObjectAddress form = AddressOf(iForm);
    for (const TClassField* field : form.Class->StorageFields())
        for (const LinkToAttribute* link : field->Attributes<LinkToAttribute>())
            if (QObject* control = field->GetQObject(form))
                links.append({link->Field(), control});
    return links;
}

// The keys the class stores as password values.
QSet<QString> SecretKeysOf(TClass cls)
{
    QSet<QString> keys;
    for (const TClassField* field : cls->StorageFields())
        if (const auto* password = field->FindAttribute<PersistentPasswordAttribute>())
            keys.insert(password->Key());
    return keys;
}

bool IsText(QObject* iControl)
{
    const auto* combo = qobject_cast<QComboBox*>(iControl);
    return qobject_cast<QLineEdit*>(iControl) || qobject_cast<QPlainTextEdit*>(iControl) || (combo && combo->isEditable());
}

QString TextOf(QObject* iControl)
{
    if (auto* edit = qobject_cast<QLineEdit*>(iControl))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(iControl))
        return memo->toPlainText();
    return qobject_cast<QComboBox*>(iControl)->currentText();
}

void SetTextOf(QObject* iControl, const QString& iText)
{
    if (auto* edit = qobject_cast<QLineEdit*>(iControl))
        edit->setText(iText);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(iControl))
        memo->setPlainText(iText);
    else
        qobject_cast<QComboBox*>(iControl)->setCurrentText(iText);
}

const QSet<QString> cNumericKeys{QStringLiteral("Port"), QStringLiteral("Delay"), QStringLiteral("NotPlayingDelay")};

class LogOutputFormsTest : public TLoggingTestBase, public testing::Test
{
protected:
    LogOutputFormsTest()
    {
        static const bool registered = [] {
            for (const TClass form : ItemLogOutputFormClasses() + SystemLogOutputFormClasses())
                FormClassRegistry().RegisterClass(form, 0);
            return true;
        }();
        (void)registered;
    }
    void TearDown() override { FinalizeLocalSettings(); }

    std::unique_ptr<TBaseConfigForm> NewForm(TClass iForm)
    {
        return std::unique_ptr<TBaseConfigForm>(
            static_cast<TBaseConfigForm*>(iForm->NewInstance<TBaseInstanceForm>(nullptr, nullptr, &fInstance)));
    }
};

TEST_F(LogOutputFormsTest, EveryFormLoadsAndSavesItsKeysAndMasksEverySecret)
{
    const struct
    {
        const char* Name;
        TOutputMaker Make;
        TClass Output;
        TClass Form;
        int Secrets;
    } rows[] = {
        {"file", Maker<TFileLogInterface>(), ClassOf<TFileLogInterface>(), ClassOf<TFileLogInterfaceConfigForm>(), 0},
        {"xml", Maker<TXMLLogInterface>(), ClassOf<TXMLLogInterface>(), ClassOf<TXMLLogInterfaceConfigForm>(), 0},
        {"database", Maker<TDatabaseLogInterface>(), ClassOf<TDatabaseLogInterface>(), ClassOf<TDatabaseLogInterfaceConfigForm>(), 0},
        {"e-mail", Maker<TEmailLogInterface>(), ClassOf<TEmailLogInterface>(), ClassOf<TEmailLogInterfaceConfigForm>(), 0},
        {"http get", Maker<THTTPGetLogInterface>(), ClassOf<THTTPGetLogInterface>(), ClassOf<THTTPLogInterfaceConfigForm>(), 1},
        {"http post", Maker<THTTPPostLogInterface>(), ClassOf<THTTPPostLogInterface>(), ClassOf<THTTPLogInterfaceConfigForm>(), 1},
        {"http multipart", Maker<THTTPPostMultipartLogInterface>(), ClassOf<THTTPPostMultipartLogInterface>(), ClassOf<THTTPLogInterfaceConfigForm>(), 1},
        {"shoutcast", Maker<TShoutcastLogInterface>(), ClassOf<TShoutcastLogInterface>(), ClassOf<TBaseStreamingLogInterfaceConfigForm>(), 1},
        {"icecast2", Maker<TIcecast2LogInterface>(), ClassOf<TIcecast2LogInterface>(), ClassOf<TIcecast2LogInterfaceConfigForm>(), 1},
        {"tunein", Maker<TTuneInLogInterface>(), ClassOf<TTuneInLogInterface>(), ClassOf<TTuneInLogInterfaceConfigForm>(), 1},
        {"radioplayer", Maker<TRadioplayerLogInterface>(), ClassOf<TRadioplayerLogInterface>(), ClassOf<TRadioplayerLogInterfaceConfigForm>(), 1},
        {"radioplayer2", Maker<TRadioplayer2LogInterface>(), ClassOf<TRadioplayer2LogInterface>(), ClassOf<TRadioplayer2LogInterfaceConfigForm>(), 1},
        {"pad", Maker<TMediaBroadcastPADLogInterface>(), ClassOf<TMediaBroadcastPADLogInterface>(), ClassOf<TMediaBroadcastPADLogInterfaceConfigForm>(), 1},
        {"paneda", Maker<TPanedaAPILogInterface>(), ClassOf<TPanedaAPILogInterface>(), ClassOf<TPanedaAPILogInterfaceConfigForm>(), 1},
        {"system log file", Maker<TFileSystemLogInterface>(), ClassOf<TFileSystemLogInterface>(), ClassOf<TFileSystemLogInterfaceConfigForm>(), 0},
        {"syslog", Maker<TEventLogSystemLogInterface>(), ClassOf<TEventLogSystemLogInterface>(), ClassOf<TEventLogSystemLogInterfaceConfigForm>(), 0},
        {"system log mail", Maker<TEmailSystemLogInterface>(), ClassOf<TEmailSystemLogInterface>(), ClassOf<TEmailSystemLogInterfaceConfigForm>(), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IConfigObject> output = row.Make(&fInstance);
        ASSERT_EQ(TBaseConfigForm::FindFormClass(output.Get()), row.Form);
        const std::unique_ptr<TBaseConfigForm> form = NewForm(row.Form);
        const QList<TLink> links = LinksOf(*form);
        const QSet<QString> secrets = SecretKeysOf(row.Output);
        EXPECT_EQ(secrets.size(), row.Secrets);
        EXPECT_GE(links.size(), 3);

        // A value of its own for every bound key.
        TRef<IConfigValues> config = output->GetConfig();
        QSet<QString> shown;
        for (const TLink& link : links) {
            ASSERT_GE(config->IndexOfName(link.Key), 0) << "bound to no setting: " << link.Key.toStdString();
            shown.insert(link.Key);
            if (secrets.contains(link.Key))
                config->WritePassword(link.Key, QStringLiteral("secret-") + link.Key);
            else if (cNumericKeys.contains(link.Key))
                config->WriteInteger(link.Key, 7);
            else if (qobject_cast<QCheckBox*>(link.Control))
                config->WriteOnOff(link.Key, false);
            else if (IsText(link.Control))
                config->WriteString(link.Key, QStringLiteral("v-") + link.Key);
        }
        for (const QString& secret : secrets) {
            EXPECT_TRUE(shown.contains(secret)) << "no control for " << secret.toStdString();
        }
        output->SetConfig(config.Get());
        form->Load(output.Get());

        for (const TLink& link : links) {
            SCOPED_TRACE(link.Key.toStdString());
            if (secrets.contains(link.Key)) {
                auto* edit = qobject_cast<QLineEdit*>(link.Control);
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
                EXPECT_EQ(edit->text(), QStringLiteral("secret-") + link.Key);
                edit->setText(QStringLiteral("new-") + link.Key);
            } else if (auto* check = qobject_cast<QCheckBox*>(link.Control)) {
                EXPECT_FALSE(check->isChecked());
                check->setChecked(true);
            } else if (auto* spin = qobject_cast<QSpinBox*>(link.Control)) {
                EXPECT_EQ(spin->value(), 7);
                spin->setValue(9);
            } else if (IsText(link.Control)) {
                if (auto* edit = qobject_cast<QLineEdit*>(link.Control))
                    EXPECT_NE(edit->echoMode(), QLineEdit::Password);
                const QString expected = cNumericKeys.contains(link.Key) ? QStringLiteral("7") : QStringLiteral("v-") + link.Key;
                EXPECT_EQ(TextOf(link.Control), expected);
                SetTextOf(link.Control, cNumericKeys.contains(link.Key) ? QStringLiteral("9") : QStringLiteral("w-") + link.Key);
            }
        }
        form->Save(output.Get());

        config = output->GetConfig();
        for (const TLink& link : links) {
            SCOPED_TRACE(link.Key.toStdString());
            if (secrets.contains(link.Key)) {
                EXPECT_EQ(config->ReadPassword(link.Key, {}), QStringLiteral("new-") + link.Key);
                // Never in clear in the stored section.
                EXPECT_NE(config->ReadString(link.Key, {}), QStringLiteral("new-") + link.Key);
            } else if (qobject_cast<QCheckBox*>(link.Control)) {
                EXPECT_TRUE(config->ReadOnOff(link.Key, false));
            } else if (cNumericKeys.contains(link.Key)) {
                EXPECT_EQ(config->ReadInteger(link.Key, 0), 9);
            } else if (IsText(link.Control)) {
                EXPECT_EQ(config->ReadString(link.Key, {}), QStringLiteral("w-") + link.Key);
            }
        }
    }
}

TEST_F(LogOutputFormsTest, TheStreamingFormsShowMountAndUserOnlyForIcecast2)
{
    const auto keysOf = [&](TClass iForm) {
        QStringList keys;
        for (const TLink& link : LinksOf(*NewForm(iForm)))
            keys.append(link.Key);
        return keys;
    };
    const QStringList shoutcast = keysOf(ClassOf<TBaseStreamingLogInterfaceConfigForm>());
    const QStringList icecast = keysOf(ClassOf<TIcecast2LogInterfaceConfigForm>());
    EXPECT_FALSE(shoutcast.contains(QStringLiteral("Mount")));
    EXPECT_FALSE(shoutcast.contains(QStringLiteral("User")));
    EXPECT_TRUE(icecast.contains(QStringLiteral("Mount")));
    EXPECT_TRUE(icecast.contains(QStringLiteral("User")));
    const TRadioplayerLogInterfaceConfigForm radioplayer(nullptr, nullptr, &fInstance);
    EXPECT_EQ(radioplayer.HostCombo()->count(), RadioplayerIngestHosts().size());
    EXPECT_EQ(radioplayer.Tabs()->tabText(0), QStringLiteral("General"));
    const TTuneInLogInterfaceConfigForm tunein(nullptr, nullptr, &fInstance);
    EXPECT_EQ(tunein.Tabs()->tabText(0), QStringLiteral("TuneIn"));
}

TEST_F(LogOutputFormsTest, TheHTTPFormTurnsGridRowsIntoParamValuePairs)
{
    const TRef<THTTPGetLogInterface> output = MakeInstanceObject<THTTPGetLogInterface>(&fInstance);
    output->SetConfig(MakeRef<TConfigStringList>(QStringList{QStringLiteral("Param0=title"), QStringLiteral("Value0=%b"),
                                                             QStringLiteral("Param1=artist"), QStringLiteral("Value1=%a")})
                          .Get());
    THTTPLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(output.Get());
    QTableWidget* grid = form.ParameterGrid();
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Parameter"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("artist"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("%a"));

    grid->item(0, 0)->setText(QStringLiteral("song"));
    form.AddParameterRow();
    grid->item(2, 0)->setText(QStringLiteral("album"));
    grid->item(2, 1)->setText(QStringLiteral("%{Album}"));
    // A row without a name is left out.
    form.AddParameterRow();
    grid->item(3, 1)->setText(QStringLiteral("lost"));
    form.Save(output.Get());

    const TRef<IConfigValues> config = output->GetConfig();
    const QStringList expected{"song", "%b", "artist", "%a", "album", "%{Album}"};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(config->ReadString(QStringLiteral("Param%1").arg(n), {}), expected[2 * n]);
        EXPECT_EQ(config->ReadString(QStringLiteral("Value%1").arg(n), {}), expected[2 * n + 1]);
    }
    EXPECT_EQ(config->IndexOfName(QStringLiteral("Param3")), -1);
}

TEST_F(LogOutputFormsTest, TheSystemLogFormLoadsAndSavesTheCategories)
{
    const TRef<TFileSystemLogInterface> output = MakeInstanceObject<TFileSystemLogInterface>(&fInstance);
    output->SetCategories(TLogCategories{lcError, lcWarning});
    TFileSystemLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("System Log File"));
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("Log File"));
    form.Load(output.Get());
    ASSERT_EQ(form.CategoryList()->count(), 7);
    EXPECT_EQ(form.CategoryList()->item(0)->text(), QStringLiteral("Information"));
    EXPECT_EQ(form.CategoryList()->item(lcError)->checkState(), Qt::Checked);
    EXPECT_EQ(form.CategoryList()->item(lcInfo)->checkState(), Qt::Unchecked);
    form.CategoryList()->item(lcError)->setCheckState(Qt::Unchecked);
    form.CategoryList()->item(lcStatus)->setCheckState(Qt::Checked);
    form.Save(output.Get());
    EXPECT_EQ(output->GetCategories(), (TLogCategories{lcWarning, lcStatus}));
    EXPECT_EQ(output->GetConfig()->ReadString(QStringLiteral("Categories"), {}), QStringLiteral("Warning,Status"));
}

TEST_F(LogOutputFormsTest, TheLoggingPageWritesOneSectionPerOutputAndNoStaleOnes)
{
    QTemporaryDir folder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    fInstance.SetConfig(config.Get());
    const TRef<TLogger> logger = MakeInstanceObject<TLogger>(&fInstance);
    fInstance.SetLogger(logger.Get());
    const TRef<ILogInterfaceList> outputs = logger->GetLogInterfaces();
    outputs->Add(MakeInstanceObject<TFileLogInterface>(&fInstance).Get());
    outputs->Add(MakeInstanceObject<TTuneInLogInterface>(&fInstance).Get());
    outputs->Add(MakeInstanceObject<TPanedaAPILogInterface>(&fInstance).Get());

    TLogInterfacesConfigPageForm page(nullptr, &fInstance);
    ASSERT_EQ(page.Tree()->Model()->rowCount(), 3);
    const auto sections = [&] {
        page.SaveConfig();
        config->Flush();
        const TProcessResult result = RunExternal(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import configparser, sys\n"
                            "c = configparser.RawConfigParser(strict=False)\n"
                            "c.optionxform = str\n"
                            "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                            "print(' '.join(s + '=' + c[s].get('Type', '') for s in c.sections()))\n"),
             config->GetIniFileName(QStringLiteral("logging"))});
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        return QString::fromUtf8(result.Output).trimmed();
    };
    EXPECT_EQ(sections(), QStringLiteral("LogInterface0=File LogInterface1=TuneIn LogInterface2=PanedaAPI"));

    page.SetCurrentIndex(1);
    page.RemoveSelected();
    EXPECT_EQ(sections(), QStringLiteral("LogInterface0=File LogInterface1=PanedaAPI"));
    fInstance.SetLogger(nullptr);
    fInstance.SetConfig(nullptr);
}

} // namespace
