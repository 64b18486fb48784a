// Reads any text as a PFL command of the cue editor: the reader never
// fails, says "no PFL command" exactly for texts without the prefix, and
// what it reads as a kind action or a jump writes back to a text that reads
// the same.

#include "Foundation/PFLCommands.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iHolds)
{
    if (!iHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const TPFLCommand command = ParsePFLCommand(text);
    Check((command.Action == TPFLCommandAction::NotPFL) == !text.startsWith(QLatin1String("PFL ")));
    if (command.Action == TPFLCommandAction::Jump) {
        const TPFLCommand again = ParsePFLCommand(QStringLiteral("PFL JUMP %1").arg(command.Milliseconds));
        Check(again.Action == TPFLCommandAction::Jump && again.Milliseconds == command.Milliseconds);
    }
    if (command.Action >= TPFLCommandAction::Select && command.Action <= TPFLCommandAction::Delete) {
        const QString rest = text.mid(4);
        const qsizetype blank = rest.indexOf(u' ');
        const QString key = blank < 0 ? rest : rest.left(blank);
        const TPFLCommand again = ParsePFLCommand(QStringLiteral("PFL ") + key + QStringLiteral(" SET"));
        Check(again.Action == TPFLCommandAction::Set && again.Kind == command.Kind);
    }
    return 0;
}
