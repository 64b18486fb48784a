// Reads any bytes as a playlist's text command. Nothing may raise, and what
// is read must stay inside the command: swapped players are numbered from
// 0, list indexes are not negative, an argument is part of the text.

#include "Playout/PlaylistTextCommand.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QString text = QString::fromUtf8(QByteArrayView(iData, static_cast<qsizetype>(iSize)));
    for (int playlist : {0, 1, 31}) {
        const std::optional<TPlaylistTextCommand> command = ParsePlaylistTextCommand(text, playlist);
        if (!command)
            continue;
        if (command->Kind == TPlaylistCommandKind::Swap && (command->First < 0 || command->Second < 0))
            std::abort();
        if (command->Kind == TPlaylistCommandKind::InsertIDAt && command->First < 0)
            std::abort();
        if (!command->Argument.isEmpty() && !text.contains(command->Argument))
            std::abort();
    }
    return 0;
}
