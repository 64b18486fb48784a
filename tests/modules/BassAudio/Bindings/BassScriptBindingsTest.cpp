/*
 * Runs short scripts against the script binding of the audio engine and compares what they write,
 * return or raise. The fixture provides the plug-in class that brings the binding, so that scripts
 * compiled afterwards can use its names. Run turns output, function result and error alike into
 * one string, which lets a test check success and failure in the same way.
 */
#include "modules/BassAudio/Bindings/BassAudioScriptPlugin.h"

#include "modules/BassAudio/AnalysisTestSupport.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/BuiltInDSPPlugins.h"
#include "scripting/KestrovaScript.h"

#include <gtest/gtest.h>

namespace {

class BassScriptBindingsTest : public AnalysisTestBase
{
protected:
    void SetUp() override
    {
        AnalysisTestBase::SetUp();
        ProvideClass(fFactory.get(), ClassOf<TBassAudioScriptPlugin>(), 0);
    }

    // The script's output, or its error.
    std::string Run(const QString& iText, const QVariantList& iArguments = {})
    {
        // A new script for each call, so no variable or declaration carries over from one text to
        // the next.
        TKestrovaScript script(&fInstance, nullptr);
        QString output;
        script.SetOutput([&](const QString& iOutput) { output += iOutput; });
        script.SetText(iText);
        try {
            script.Compile();
            if (iArguments.isEmpty())
                script.Execute();
            else
                output += script.FindProcedure(QStringLiteral("Run"))(iArguments).toString();
        } catch (const Exception& e) {
            return "error: " + e.Message().toStdString();
        }
        return output.toStdString();
    }
};

TEST_F(BassScriptBindingsTest, ConstantsAndTypesOfTheEngine)
{
    // The assignment to o is there to have the set type and boPitching compiled; the five written
    // values follow in the order of the Write call.
    EXPECT_EQ(Run(QStringLiteral("var o: TBassOptions; begin o := [boPitching]; Write(cdDSPParameter, ' ', BASS_FILE_SEEK, ' ',"
                                 " BASS_NATIVE_AUDIO_NAME, ' ', DefaultBassOptions, ' ', Ord(wmExclusive)); end.")),
              "4096 4 DirectSound 3 1");
}

TEST_F(BassScriptBindingsTest, ScriptSetsAParameterOfADSPPlugin)
{
    const TRef<TAmplificationDSPPlugin> plugin = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    // The cast picks the interface side that the script's parameter is declared with, before the
    // pointer is stored as a plain IInterface reference.
    const QVariant argument = QVariant::fromValue(TRef<IInterface>(static_cast<IParameterizedDSPPlugin*>(plugin.Get())));
    EXPECT_EQ(Run(QStringLiteral("function Run(iPlugin: IParameterizedDSPPlugin): string;\n"
                                 "begin iPlugin.SetParameter(0, -6.0); Result := FloatToStr(iPlugin.GetParameter(0)); end;\n"),
                  {argument}),
              "-6");
    // Read from the C++ side, to show that the script changed this very object.
    EXPECT_DOUBLE_EQ(plugin->GetParameter(0).toDouble(), -6.0);
}

// The module's options name a type the types unit declares only after the
// interfaces: those methods keep their places, the ones after them work.
TEST_F(BassScriptBindingsTest, ModuleOptionsCannotBeCalledTheMethodsAfterThemCan)
{
    EXPECT_NE(Run(QStringLiteral("var m: IBassAudioModule; begin m.GetOptions; end.")).find("error"), std::string::npos);
    // m is never assigned and starts as nil, so the call is skipped at run time; what counts is
    // that the text compiles.
    EXPECT_EQ(Run(QStringLiteral("var m: IBassAudioModule; begin if m <> nil then m.GetSilenceDetectionThreshold; Write('ok'); end.")),
              "ok");
}

TEST_F(BassScriptBindingsTest, EngineErrorsAreCaughtAsEBassAudio)
{
    const TRef<TAmplificationDSPPlugin> plugin = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    const QVariant argument = QVariant::fromValue(TRef<IInterface>(static_cast<IParameterizedDSPPlugin*>(plugin.Get())));
    // A parameter outside the list is refused by the plug-in, not by the binding.
    EXPECT_EQ(Run(QStringLiteral("function Run(iPlugin: IParameterizedDSPPlugin): string;\n"
                                 "begin Result := 'none'; try iPlugin.SetParameter(99, 1); except Result := 'refused'; end; end;\n"),
                  {argument}),
              "refused");
    // The class must be known to scripts by name, both to be created and to be matched by an on
    // clause.
    EXPECT_EQ(Run(QStringLiteral("begin try raise EBassAudio.Create('x'); except on E: EBassAudio do Write('caught'); end; end.")),
              "caught");
}

}  // namespace
