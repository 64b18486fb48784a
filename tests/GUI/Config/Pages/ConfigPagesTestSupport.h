#pragma once

// The instance the configuration pages are tested on: a root folder with a
// "config" folder and a real INI configuration, a factory that makes real
// action lists and knows the actions, and a look at the written files
// through Python's configparser, as another program would read them.

#include "Actions/ActionClasses.h"
#include "Actions/ActionEnumerationTables.h"
#include "Actions/ActionList.h"
#include "Cartwall/CartwallEnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/Module.h"
#include "DB/DatabaseEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "Support/ExternalProcess.h"
#include "logging/LoggingEnumerationTables.h"

#include <QDir>
#include <QFile>

#include <memory>

class ConfigPagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterActionEnumerationTables();
        RegisterLoggingEnumerationTables();
        RegisterDatabaseEnumerationTables();
        RegisterCartwallEnumerationTables();
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        Instance().SetConfig(fConfig.Get());
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&Instance(), std::move(constructors));
        Instance().SetFactory(fFactory.get());
        for (const TClass actionClass : ActionClasses())
            ProvideClass(fFactory.get(), actionClass, 0);
    }
    void TearDown() override
    {
        Instance().SetFactory(nullptr);
        fFactory.reset();
        Instance().SetConfig(nullptr);
    }

    TFakeInstanceData& Instance() { return fTest.Instance(); }
    IConfiguration& Config() { return *fConfig; }
    QString ConfigFolder() const { return fTest.RootFolder() + QStringLiteral("config/"); }
    // The file a category is written to.
    QString IniFile(const QString& iCategory) const { return fConfig->GetIniFileName(iCategory); }

    // The values of iKeys in a section of a category's file as configparser
    // reads them; "<missing>" for a key that is not there.
    QStringList ReadBack(const QString& iCategory, const QString& iSection, const QStringList& iKeys)
    {
        fConfig->Flush();
        const QString script = QStringLiteral(
            "import configparser, sys\n"
            "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
            "c.optionxform = str\n"
            "c.read(sys.argv[1], encoding='utf-8-sig')\n"
            "s = c[sys.argv[2]] if c.has_section(sys.argv[2]) else {}\n"
            "for key in sys.argv[3:]:\n"
            "    print(s.get(key, '<missing>'))\n");
        const TProcessResult result = RunPython(script, QStringList{IniFile(iCategory), iSection} + iKeys, 60000);
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        QStringList values = QString::fromUtf8(result.Output).split(u'\n');
        if (!values.isEmpty() && values.last().isEmpty())
            values.removeLast();
        return values;
    }
    QString ReadBack(const QString& iCategory, const QString& iSection, const QString& iKey)
    {
        return ReadBack(iCategory, iSection, QStringList{iKey}).value(0);
    }
    QByteArray FileBytes(const QString& iPath)
    {
        fConfig->Flush();
        QFile file(iPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    std::unique_ptr<TFactory> fFactory;
};
