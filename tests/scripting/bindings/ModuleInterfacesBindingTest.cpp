/*
 * Checks that scripts can use the types and interfaces which the stream monitor and the network
 * remotes add as extra units. Run registers the bindings, adds the units by name, compiles the
 * text and returns either the output or the error as one string, so a test needs a single
 * comparison. One test calls methods on a real stream; the other mainly proves that calls on the
 * remote interfaces compile.
 */
#include "modules/StreamMonitor/Bindings/StreamMonitorTypesBinding.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Remotes/Bindings/TCPRemoteTypesBinding.h"
#include "modules/StreamMonitor/MonitoredStream.h"
#include "scripting/KestrovaScript.h"

#include <gtest/gtest.h>

namespace {

// The units of the stream monitor and the network remotes, as their script
// plug-ins add them.
class ModuleInterfacesBindingTest : public ::testing::Test
{
protected:
    std::string Run(const QString& iText, const QVariantList& iArguments = {})
    {
        // Registered before the script asks for the units, which it does by name only. In the list
        // below each types unit stands before the interfaces unit that goes with it.
        RegisterStreamMonitorScriptBindings();
        RegisterTCPRemoteScriptBindings();
        TKestrovaScript script(&fInstance, nullptr);
        for (const char* unit : {"StreamMonitorTypes", "StreamMonitorInterfaces", "TCPRemoteTypes", "TCPRemoteInterfaces"})
            script.AddPSPlugin(QString::fromLatin1(unit));
        QString output;
        script.SetOutput([&](const QString& iOutput) { output += iOutput; });
        script.SetText(iText);
        // A compile or run error becomes the returned text, so a failed comparison shows the
        // script's message.
        try {
            script.Compile();
            // Without arguments the main block runs. With arguments the function Run is called,
            // and its result goes after anything the script wrote.
            if (iArguments.isEmpty())
                script.Execute();
            else
                output += script.FindProcedure(QStringLiteral("Run"))(iArguments).toString();
        } catch (const Exception& e) {
            return "error: " + e.Message().toStdString();
        }
        return output.toStdString();
    }

    TFakeInstanceData fInstance;
};

TEST_F(ModuleInterfacesBindingTest, StreamMonitorTypesAndAStreamsMethods)
{
    const TRef<TMonitoredStream> stream = MakeInstanceObject<TMonitoredStream>(&fInstance);
    const QVariant argument = QVariant::fromValue(TRef<IInterface>(static_cast<IMonitoredStream*>(stream.Get())));
    // The numbers at both ends are script constants: cdMSState is 1 and the ordinal of mssOnAir is
    // 3. Between them stand the class name constant and the two values just set through the
    // interface.
    EXPECT_EQ(Run(QStringLiteral("function Run(iStream: IMonitoredStream): string;\n"
                                 "begin iStream.SetPriority(5); iStream.SetURL('http://127.0.0.1:1/a');\n"
                                 "  Result := Format('%d %s %d %s %d', [cdMSState, ccStreamMonitor, iStream.GetPriority,"
                                 " iStream.GetURL, Ord(mssOnAir)]); end;\n"),
                  {argument}),
              "1 StreamMonitor 5 http://127.0.0.1:1/a 3");
    EXPECT_EQ(stream->GetPriority(), 5);
}

TEST_F(ModuleInterfacesBindingTest, NetworkRemotesAreDeclaredWithTheirParents)
{
    // The variables are never assigned and stay nil, so none of the guarded calls runs. Compiling
    // them is the test: an unknown method or a wrong argument type would return an "error: " text.
    // Only the last Write produces output.
    EXPECT_EQ(Run(QStringLiteral("var s: IJSONServerRemote; c: IJSONClientRemote; t: ITCPServerRemote; l: ITCPLogInterface;\n"
                                 "begin\n"
                                 "  if s <> nil then begin s.Broadcast(CreatePersistentObject); s.SendTo(1, CreatePersistentNull); end;\n"
                                 "  if c <> nil then c.Send(CreatePersistentObject);\n"
                                 "  if t <> nil then t.WriteLine('x');\n"
                                 "  if l <> nil then Write(l.GetHost, l.GetPort);\n"
                                 "  Write(IID_ITCPLogInterface <> '');\n"
                                 "end.")),
              "TRUE");
}

}  // namespace
