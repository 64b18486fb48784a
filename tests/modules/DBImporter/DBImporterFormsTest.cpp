// The watched folders' settings as stored, their dialog and page, and the
// importer window's log, status list and monitor thread.

#include "modules/DBImporter/DBImporterTestHost.h"
#include "modules/DBImporter/Forms/DBImporterFolderConfig.h"
#include "modules/DBImporter/Forms/DBImporterMain.h"
#include "modules/DBImporter/Forms/EditDBImporterFolders.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Windows/FormContext.h"
#include "Support/ExternalProcess.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Reads sections of an INI file with Python's configparser: one line per
// "section key" pair asked for, the value or "<missing>".
QStringList ReadWithConfigparser(const QString& iFile, const QStringList& iSectionKeys)
{
    // The parser's defaults would distort the comparison: optionxform = str keeps the case of the
    // keys, and without interpolation a percent sign is plain text. A pair is split at its first
    // blank, so a section name in it must not contain one.
    const QString script = QStringLiteral(
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='utf-8-sig')\n"
        "for pair in sys.argv[2:]:\n"
        "    s, k = pair.split(' ', 1)\n"
        "    print(c[s][k] if c.has_section(s) and k in c[s] else '<missing>')\n");
    const TProcessResult result = RunPython(script, QStringList{iFile} + iSectionKeys, 60000);
    EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    // Empty lines are dropped, so a key with an empty value would shift the results after it. Ask
    // for keys whose value is not empty.
    return QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts);
}

class DBImporterFormsTest : public ::testing::Test
{
protected:
    IInstanceData* Instance() const { return fHost.Instance(); }
    IConfiguration& Config() const { return *Instance()->GetConfig(); }
    QString IniFile() const { return QDir(Instance()->GetConfigFolder()).filePath(QStringLiteral("dbimporter.ini")); }

    TImporterHost fHost;
};

TEST_F(DBImporterFormsTest, EachDatabaseKeepsItsOwnFolderSectionsAsConfigparserReadsThem)
{
    // The first list holds a folder with default settings, the second one with tasks and options
    // emptied. Together they show how a full set and an empty set are stored.
    const TRef<TDBImporterFolderList> first = MakeInstanceObject<TDBImporterFolderList>(Instance());
    const TRef<TDBImporterFolder> fresh = MakeInstanceObject<TDBImporterFolder>(Instance());
    fresh->SetFolder(QStringLiteral("/srv/in"));
    first->Add(fresh.Get());
    const TRef<TDBImporterFolderList> second = MakeInstanceObject<TDBImporterFolderList>(Instance());
    const TRef<TDBImporterFolder> none = MakeInstanceObject<TDBImporterFolder>(Instance());
    none->SetFolder(QStringLiteral("/srv/other"));
    none->SetImportTasks({});
    none->SetOptions({});
    none->SetDBFolder(QStringLiteral("12"));
    none->GetImportSettings()->SetStorage(QStringLiteral("3"));
    second->Add(none.Get());
    // The database ID goes in front of the section name and the position in the list behind it, as
    // in "dbA_Folder0". That lets both lists share one file.
    first->WriteToConfig(Config(), QStringLiteral("dbA"));
    second->WriteToConfig(Config(), QStringLiteral("dbB"));
    // Python reads the file from disk, so the values must have been written out by now.
    Config().Flush();

    const QStringList values = ReadWithConfigparser(
        IniFile(), {QStringLiteral("dbA_Folder0 Folder"), QStringLiteral("dbA_Folder0 ImportTasks"),
                    QStringLiteral("dbA_Folder0 Options"), QStringLiteral("dbA_Folder0 ImportSettingsOverride"),
                    QStringLiteral("dbB_Folder0 Folder"), QStringLiteral("dbB_Folder0 ImportTasks"),
                    QStringLiteral("dbB_Folder0 Options"), QStringLiteral("dbB_Folder0 DBFolder"),
                    QStringLiteral("dbA_Folder1 Folder"), QStringLiteral("dbB_Folder0 ImportSettingsStorage")});
    // The one option set is every option: "All".
    EXPECT_EQ(values, (QStringList{QStringLiteral("/srv/in"), QStringLiteral("All"), QStringLiteral("All"),
                                   QStringLiteral("off"),
                                   QStringLiteral("/srv/other"), QStringLiteral("-"), QStringLiteral("-"),
                                   QStringLiteral("12"), QStringLiteral("<missing>"), QStringLiteral("3")}));

    const TRef<TDBImporterFolderList> readA = MakeInstanceObject<TDBImporterFolderList>(Instance());
    readA->ReadFromConfig(Config(), QStringLiteral("dbA"));
    ASSERT_EQ(readA->GetCount(), 1) << "the other database's folders are not read";
    EXPECT_EQ(readA->GetItem(0)->GetFolder(), QStringLiteral("/srv/in"));
    EXPECT_TRUE(readA->GetItem(0)->GetEnabled());
    const TRef<TDBImporterFolderList> readB = MakeInstanceObject<TDBImporterFolderList>(Instance());
    readB->ReadFromConfig(Config(), QStringLiteral("dbB"));
    ASSERT_EQ(readB->GetCount(), 1);
    // The "-" in the file has to come back as an empty set, not as the default of all tasks.
    EXPECT_TRUE(readB->GetItem(0)->GetImportTasks().IsEmpty());
    EXPECT_EQ(readB->GetItem(0)->GetImportSettings()->GetStorage(), QStringLiteral("3"));
}

TEST_F(DBImporterFormsTest, CancellingTheFirstDirectoryDialogAddsNoFolder)
{
    const TRef<TDBImporterFolderList> list = MakeInstanceObject<TDBImporterFolderList>(Instance());
    TEditDBImporterFoldersForm page(nullptr, fHost.Access(), nullptr, Instance());
    page.SetList(list.Get());
    ASSERT_FALSE(page.AddableClasses().isEmpty()) << "the module provides the folder class";
    // ChooseDirectory belongs to the class and outlives this test, while the replacement captures
    // the local counter. It is therefore put back right after the call, before the checks.
    const auto saved = TDBImporterFolderConfigForm::ChooseDirectory;
    int asked = 0;
    // An empty result stands for a cancelled directory dialog.
    TDBImporterFolderConfigForm::ChooseDirectory = [&](QWidget*, const QString&) {
        ++asked;
        return QString();
    };
    // Adding a folder asks for the directory first; without one, the new object is discarded and
    // the list stays as it was.
    EXPECT_FALSE(page.AddObject(page.AddableClasses().first().Get()));
    TDBImporterFolderConfigForm::ChooseDirectory = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list->GetCount(), 0);
    // The page puts the database access into its context under this name, the same one the dialog
    // test below fills in by hand.
    EXPECT_TRUE(TFormContext::ValueOf<IDBAccess>(page.Context(), QStringLiteral("DBAccess")));
}

TEST_F(DBImporterFormsTest, TheDialogSavesTasksOptionsAndTheSettingsCopyOnlyWhenSaved)
{
    const TRef<TFormContext> context = MakeRef<TFormContext>();
    context->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(fHost.Access()));
    const TRef<TDBImporterFolder> folder = MakeInstanceObject<TDBImporterFolder>(Instance());
    {
        // The first round makes edits and rejects them. Its scope ends the dialog before the
        // folder is checked.
        TDBImporterFolderConfigForm form(nullptr, context.Get(), Instance());
        form.Load(folder.Get());
        // The button follows the override option, which is off in a new folder.
        EXPECT_FALSE(form.EditImportSettingsButton()->isEnabled()) << "no override";
        form.FolderEdit()->setText(QStringLiteral("/srv/drop"));
        for (int row = 0; row < form.ImportTasksList()->count(); ++row)
            form.ImportTasksList()->item(row)->setCheckState(Qt::Unchecked);
        // The dialog edits a working copy of the import settings. Writing to the folder's own
        // object would let the change survive a cancel.
        form.WorkingImportSettings()->SetStorage(QStringLiteral("7"));
        form.reject();
    }
    EXPECT_EQ(folder->GetFolder(), QString());
    EXPECT_EQ(folder->GetImportSettings()->GetStorage(), QString()) << "a cancelled dialog leaves the settings";
    // The dialog unticked all tasks, so a full set shows that the cancel kept them out of the
    // folder.
    EXPECT_EQ(folder->GetImportTasks(), TEnumSet<TFileImportTasks>::AllValues());
    {
        TDBImporterFolderConfigForm form(nullptr, context.Get(), Instance());
        form.Load(folder.Get());
        form.FolderEdit()->setText(QStringLiteral("/srv/drop"));
        for (int row = 0; row < form.ImportTasksList()->count(); ++row)
            form.ImportTasksList()->item(row)->setCheckState(Qt::Unchecked);
        // There is a single option, so clearing row 0 is enough for the empty set expected below.
        form.OptionsList()->item(0)->setCheckState(Qt::Unchecked);
        form.WorkingImportSettings()->SetStorage(QStringLiteral("7"));
        // Save copies the dialog's state into the folder it is given, including the working copy
        // of the import settings.
        form.Save(folder.Get());
    }
    EXPECT_EQ(folder->GetFolder(), QStringLiteral("/srv/drop"));
    EXPECT_TRUE(folder->GetImportTasks().IsEmpty());
    EXPECT_TRUE(folder->GetOptions().IsEmpty());
    // Storing the settings and using them are separate: the storage is kept while the override
    // stays off, so switching it on later finds the earlier values.
    EXPECT_FALSE(folder->GetImportSettingsOverride());
    EXPECT_EQ(folder->GetImportSettings()->GetStorage(), QStringLiteral("7")) << "kept although not used";
}

class DBImporterMainFormTest : public DBImporterFormsTest
{
protected:
    std::unique_ptr<TDBImporterMainForm> NewForm(bool iStart = false)
    {
        return std::make_unique<TDBImporterMainForm>(Instance(), fHost.Access(), iStart);
    }
};

TEST_F(DBImporterMainFormTest, TheMemoKeeps50LinesTheFileAllAndAFailingFileIsReported)
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("importer.log"));
    // The window takes the log file name from the configuration when it is built, so this has to
    // come first.
    Config().WriteString(cDBImporterCategory, QStringLiteral("Options"), QStringLiteral("Logfile"), logFile);
    {
        const std::unique_ptr<TDBImporterMainForm> form = NewForm();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("KestrovaDB Auto Importer"));
        EXPECT_EQ(form->LogFilenameEdit()->text(), logFile);
        for (int index = 0; index < 60; ++index)
            form->AddLogLine(QStringLiteral("line %1").arg(index));
        EXPECT_EQ(form->LogMemo()->document()->blockCount(), cDBImporterMaxLogLines);
        EXPECT_TRUE(form->LogMemo()->document()->firstBlock().text().endsWith(QStringLiteral(": line 10")));
        // The second argument keeps a line out of the file, which is why 60 lines are expected
        // there and not 61.
        form->AddLogLine(QStringLiteral("memo only"), true);

        // On Linux, writing to /dev/full fails as if the disk were full, which gives a dependable
        // write error.
        form->LogFilenameEdit()->setText(QStringLiteral("/dev/full"));
        // QLineEdit does not emit this signal for a setText call, so the test sends it to make the
        // window take over the new name.
        Q_EMIT form->LogFilenameEdit()->editingFinished();
        form->AddLogLine(QStringLiteral("lost"));
        // The failure is reported in the memo after the line that was lost. The report must not go
        // to the file again, as that write would fail too.
        EXPECT_TRUE(form->LogMemo()->document()->lastBlock().text().contains(
            QStringLiteral("Error writing to log file /dev/full: ")))
            << form->LogMemo()->document()->lastBlock().text().toStdString();
    }
    // Read after the scope has destroyed the window, so its work on the file is finished.
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 60);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(": line 0")));
    EXPECT_EQ(Config().ReadString(cDBImporterCategory, QStringLiteral("Options"), QStringLiteral("Logfile"), QString()),
              QStringLiteral("/dev/full"))
        << "every change of the name is stored";
}

TEST_F(DBImporterMainFormTest, TheWindowRunsTheMonitorOnItsFoldersAndStopsItWithoutWaitingForEver)
{
    // The window reads its folders from the configuration under the ID of its database, so they
    // are stored before it is built.
    fHost.Folders().WriteToConfig(Config(), fHost.Access()->GetDatabaseID());
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("live.wav")), 0.2));
    std::unique_ptr<TDBImporterMainForm> form = NewForm(true);
    ASSERT_EQ(form->Folders().GetCount(), 1);
    // The monitor works in its own thread and its reports reach the window through the event loop,
    // so the test has to process events while it waits. The loop ends once both the log line and
    // the status row are there, or after 30 seconds, when the checks below fail instead of the
    // test hanging.
    QDeadlineTimer deadline(30000);
    while ((!form->LogMemo()->toPlainText().contains(QStringLiteral("live.wav: discovered")) ||
            form->StatusModel()->rowCount() == 0) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(form->LogMemo()->toPlainText().contains(QStringLiteral("live.wav: discovered")));
    EXPECT_TRUE(form->Monitor().IsRunning());
    EXPECT_EQ(form->StatusModel()->rowCount(), 1);
    EXPECT_EQ(form->StatusModel()->index(0, 1).data().toString(), fHost.Watched(QStringLiteral("live.wav")));
    EXPECT_EQ(form->StatusModel()->index(0, 2).data().toString(), QStringLiteral("Waiting..."));
    // Destroys the window while the monitor is still running, so the destructor has to stop the
    // thread; if it waited without end, the test would not get past this line.
    form.reset();

    QStringList asked;
    form = NewForm();
    // The first hook answers the exit question with yes, the second acts as a cancelled password
    // prompt.
    form->SetCloseHooks({[&](const QString& iQuestion) {
                             asked << iQuestion;
                             return true;
                         },
                         [&](const QString&) { return false; }});
    EXPECT_FALSE(form->close()) << "a cancelled password keeps the window";
    form->EndSession();
    // The list still holds the one question from close: EndSession went through without adding a
    // second.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Exit Auto Importer?")}) << "the session end asks nothing";
}

} // namespace
