/*
 * Exercises the matrix mixer module by direct calls and by text commands: points that lead an
 * input to an output are set, toggled, deleted, saved and loaded. The fixture gives the instance a
 * root folder of its own, so command files land in config/MatrixMixer below it. The no-audio
 * device serves as both input and output, so no sound hardware is needed.
 */
#include "modules/BassAudio/Mixers/MatrixMixerModule.h"

#include "Remotes/Core/RemoteController.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "Support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString cNoAudio = QStringLiteral("NOAUDIO");

class MatrixMixerModuleTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        // Comes before the module is created, so its configuration folder lies below the test
        // folder from the start.
        fInstance.SetRootFolder(fFolder.path() + QStringLiteral("/"));
        fRemote = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fRemote.Get());
        fMixer = MakeInstanceObject<TMatrixMixerModule>(&fInstance);
        fModules->Add(fMixer.Get());
        fMixer->Initialize();
    }

    void TearDown() override
    {
        // Undoes SetUp backwards: the module is finalised while the remote is still registered.
        fMixer->Finalize();
        fMixer = nullptr;
        // The instance was given a bare pointer, so it is cleared before the last reference held
        // here goes.
        fInstance.SetRemoteController(nullptr);
        fRemote = nullptr;
        DropTestModules();
        SourceTestBase::TearDown();
    }

    QString ConfigFile(const QString& iName) const
    {
        return fFolder.path() + QStringLiteral("/config/MatrixMixer/") + iName;
    }

    // The remote's command has been handled (the module serves its queue in order).
    void Run(const QString& iCommand)
    {
        fRemote->ExecuteCommand(iCommand);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Waits the full two seconds, whatever happens. That also covers a command that must have
        // no effect, which offers no result to poll for.
        while (std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    TRef<TRemoteController> fRemote;
    TRef<TMatrixMixerModule> fMixer;
};

} // namespace

TEST(MixPointLineTest, SplitsAtTheLastArrowAndTrimsBothIDs)
{
    // The arrow needs white space on both sides, so "A>B" is refused, while a tab does as well as
    // a space. With two arrows the last one splits, which leaves "A > B" as the input.
    const struct
    {
        const char* Line;
        bool Ok;
        const char* From;
        const char* To;
    } cases[] = {
        {"A > B", true, "A", "B"},
        {"A  >  B", true, "A", "B"},
        {" WASAPI:in 1 >\tBASS:2 ", true, "WASAPI:in 1", "BASS:2"},
        {"A > B > C", true, "A > B", "C"},
        {"A>B", false, "", ""},
        {"A >", false, "", ""},
        {" > B", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        QString from;
        QString to;
        EXPECT_EQ(SplitMixPointLine(QString::fromUtf8(c.Line), from, to), c.Ok);
        // For a refused line the two output strings are left unchecked.
        if (c.Ok) {
            EXPECT_EQ(from, QString::fromUtf8(c.From));
            EXPECT_EQ(to, QString::fromUtf8(c.To));
        }
    }
}

TEST_F(MatrixMixerModuleTest, MixPointPlaysTheInputOnTheOutputUntilDeleted)
{
    fMixer->SetMixPoint(cNoAudio, cNoAudio);
    EXPECT_TRUE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
    EXPECT_EQ(fMixer->GetAllMixPoints()->GetText().trimmed(), QStringLiteral("NOAUDIO > NOAUDIO"));
    // Setting it again changes nothing.
    fMixer->SetMixPoint(cNoAudio, cNoAudio);
    EXPECT_EQ(fMixer->GetAllMixPoints()->GetCount(), 1);
    // The point exists here, so the first toggle removes it and the second sets it again.
    fMixer->ToggleMixPoint(cNoAudio, cNoAudio);
    EXPECT_FALSE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
    fMixer->ToggleMixPoint(cNoAudio, cNoAudio);
    EXPECT_TRUE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
    fMixer->DeleteMixPoint(cNoAudio, cNoAudio);
    EXPECT_EQ(fMixer->GetAllMixPoints()->GetCount(), 0);
}

TEST_F(MatrixMixerModuleTest, UnknownDevicesAreRefused)
{
    // Each row pairs one unknown name with the valid no-audio device, so the error shows which
    // side was checked: inputs against record devices, outputs against playback devices.
    for (const auto& [from, to, error] :
         {std::tuple{QStringLiteral("X"), cNoAudio, QStringLiteral("Invalid record device: X")},
          std::tuple{cNoAudio, QStringLiteral("Y"), QStringLiteral("Invalid playback device: Y")}}) {
        try {
            fMixer->SetMixPoint(from, to);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), error);
        }
    }
    EXPECT_EQ(fMixer->GetAllMixPoints()->GetCount(), 0);
}

TEST_F(MatrixMixerModuleTest, SaveAndLoadCommandsRoundTripThroughTheConfigurationFolder)
{
    fMixer->SetMixPoint(cNoAudio, cNoAudio);
    // The file name holds a space: all that follows SAVE is taken as one name.
    Run(QStringLiteral("MATRIXMIXER SAVE studio points.txt"));
    ASSERT_TRUE(QFile::exists(ConfigFile(QStringLiteral("studio points.txt"))));
    EXPECT_EQ(QString::fromUtf8(ReadTestFile(ConfigFile(QStringLiteral("studio points.txt")))).trimmed(),
              QStringLiteral("NOAUDIO > NOAUDIO"));
    // Removed first, so the point can only come back from the file.
    fMixer->DeleteMixPoint(cNoAudio, cNoAudio);
    Run(QStringLiteral("MATRIXMIXER LOAD studio points.txt"));
    EXPECT_TRUE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
    // A lower-case command is none.
    fMixer->DeleteMixPoint(cNoAudio, cNoAudio);
    Run(QStringLiteral("matrixmixer load studio points.txt"));
    EXPECT_FALSE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
}

TEST_F(MatrixMixerModuleTest, FileWithAValidAnUnknownAndAMalformedLineEndsWithOnePoint)
{
    // The first line is valid despite doubled spaces and the carriage return, the second names an
    // absent device, the third cannot be split. The last two are passed over and the command still
    // succeeds.
    WriteTestFile(ConfigFile(QStringLiteral("mixed.txt")),
                  "NOAUDIO  >  NOAUDIO\r\nWASAPI:gone > NOAUDIO\r\nno arrow here\r\n");
    // Already set, so the file's valid line must not add a second point.
    fMixer->SetMixPoint(cNoAudio, cNoAudio);
    EXPECT_TRUE(fMixer->ExecuteCommand(QStringLiteral("MATRIXMIXER LOAD mixed.txt")));
    EXPECT_EQ(fMixer->GetAllMixPoints()->GetCount(), 1);
    EXPECT_TRUE(fMixer->HasMixPoint(cNoAudio, cNoAudio));
}

TEST_F(MatrixMixerModuleTest, CommandFilesAreBareNamesInTheConfigurationFolder)
{
    // Lies two levels above the command folder, just where ../../secret.txt would lead. Its
    // content is a valid point, so a load that reached it would raise the count checked below.
    WriteTestFile(fFolder.path() + QStringLiteral("/secret.txt"), "NOAUDIO > NOAUDIO\n");
    for (const QString& name :
         {QStringLiteral("../../secret.txt"), QStringLiteral("/etc/passwd"), QStringLiteral("sub/file.txt"),
          QStringLiteral("..\\secret.txt"), QStringLiteral(".hidden"), QStringLiteral(" ")}) {
        SCOPED_TRACE(name.toStdString());
        // Called on the module itself rather than through the remote, so the exception arrives
        // here.
        EXPECT_THROW(fMixer->ExecuteCommand(QStringLiteral("MATRIXMIXER LOAD ") + name), EMessage);
        EXPECT_THROW(fMixer->ExecuteCommand(QStringLiteral("MATRIXMIXER SAVE ") + name), EMessage);
    }
    EXPECT_EQ(fMixer->GetAllMixPoints()->GetCount(), 0);
    // Shows that none of the SAVE attempts wrote to this file.
    EXPECT_EQ(ReadTestFile(fFolder.path() + QStringLiteral("/secret.txt")), QByteArray("NOAUDIO > NOAUDIO\n"));
    // An unknown verb is reported by the return value, not by an exception.
    EXPECT_FALSE(fMixer->ExecuteCommand(QStringLiteral("MATRIXMIXER DELETE x")));
}
