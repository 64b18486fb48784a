// Reads any bytes as a console configuration tool's export: every device
// the sections name yields its logic, audio and mixer lines without a
// comment among them, and a mixer found is one whose channels can be read.

#include "modules/DHD/Forms/DHDToolboxImport.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void CheckNoComments(const QStringList& iLines)
{
    for (const QString& line : iLines)
        Check(!line.startsWith(QLatin1Char(';')) && !line.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const TDHDToolboxFile file =
        TDHDToolboxFile::Parse(QByteArray(reinterpret_cast<const char*>(iData), qsizetype(iSize)));
    for (const QString& device : file.Devices()) {
        Check(!device.isEmpty());
        CheckNoComments(file.LogicIDs(device));
        CheckNoComments(file.AudioIDs(device));
        for (const QString& mixer : file.Mixers(device)) {
            Check(!mixer.isEmpty());
            CheckNoComments(file.FaderChannels(device, mixer));
        }
    }
    return 0;
}
