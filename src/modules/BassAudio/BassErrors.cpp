/*
 * Turns the audio layer's numeric error codes into readable text and throws them as exceptions.
 * The short RaiseBassError fetches the layer's last error and passes it to the long one, which
 * builds its message with BassErrorToText. A failed device lookup has its own function and
 * exception type.
 */
#include "BassErrors.h"

#include "AudioLayer/AudioLayer.h"

#include <QHash>

namespace {

const QHash<int, QString>& ErrorTexts()
{
    // Built at the first call and shared from then on. The codes have gaps, so a lookup must be
    // ready to find nothing.
    static const QHash<int, QString> texts{
        {-1, QStringLiteral("unknown error")},
        {1, QStringLiteral("memory error")},
        {2, QStringLiteral("can't open the file")},
        {3, QStringLiteral("can't find a free sound driver")},
        {4, QStringLiteral("the sample buffer was lost")},
        {5, QStringLiteral("invalid handle")},
        {6, QStringLiteral("unsupported sample format")},
        {7, QStringLiteral("invalid position")},
        {8, QStringLiteral("BASS_Init has not been successfully called")},
        {9, QStringLiteral("BASS_Start has not been successfully called")},
        {14, QStringLiteral("already initialized/paused/whatever")},
        {17, QStringLiteral("file does not contain audio")},
        {18, QStringLiteral("can't get a free channel")},
        {19, QStringLiteral("an illegal type was specified")},
        {20, QStringLiteral("an illegal parameter was specified")},
        {21, QStringLiteral("no 3D support")},
        {22, QStringLiteral("no EAX support")},
        {23, QStringLiteral("illegal device number")},
        {24, QStringLiteral("not playing")},
        {25, QStringLiteral("illegal sample rate")},
        {27, QStringLiteral("the stream is not a file stream")},
        {29, QStringLiteral("no hardware voices available")},
        {31, QStringLiteral("the MOD music has no sequence data")},
        {32, QStringLiteral("no internet connection could be opened")},
        {33, QStringLiteral("couldn't create the file")},
        {34, QStringLiteral("effects are not available")},
        {37, QStringLiteral("requested data/action is not available")},
        {38, QStringLiteral("the channel is/isn't a \"decoding channel\"")},
        {39, QStringLiteral("a sufficient DirectX version is not installed")},
        {40, QStringLiteral("connection timedout")},
        {41, QStringLiteral("unsupported file format")},
        {42, QStringLiteral("unavailable speaker")},
        {43, QStringLiteral("invalid BASS version (used by add-ons)")},
        {44, QStringLiteral("codec is not available/supported")},
        {45, QStringLiteral("the channel/file has ended")},
        {46, QStringLiteral("the device is busy")},
        {47, QStringLiteral("unstreamable file")},
        {2000, QStringLiteral("ACM codec selection cancelled")},
        {2100, QStringLiteral("access denied (invalid password)")},
        {5000, QStringLiteral("no WASAPI")},
        {5001, QStringLiteral("buffer size is invalid")},
        {5002, QStringLiteral("can't set category")},
        {5003, QStringLiteral("access denied")},
    };
    return texts;
}

} // namespace

// Keeps the number in the text in either case: 2 gives "can't open the file (BASS error 2)", while
// 10, which has no entry, gives just "BASS error 10".
QString BassErrorToText(int iCode)
{
    const QString code = QStringLiteral("BASS error %1").arg(iCode);
    const auto text = ErrorTexts().constFind(iCode);
    // Both calls return the same static hash, so the two iterators can be compared.
    if (text == ErrorTexts().cend())
        return code;
    return QStringLiteral("%1 (%2)").arg(*text, code);
}

void RaiseBassError(const QString& iName, int iCode, const QString& iDetail)
{
    // The texts go into one arg call, which fills all places in a single pass, so a "%2" inside a
    // name or detail stays as it is. With the name "Open" and code 2 the message reads "Open:
    // can't open the file (BASS error 2)".
    if (iDetail.isEmpty())
        throw EBassAudio(QStringLiteral("%1: %2").arg(iName, BassErrorToText(iCode)));
    throw EBassAudio(QStringLiteral("%1: %2: %3").arg(iName, BassErrorToText(iCode), iDetail));
}

// Call it directly after the failing layer call, as it reports whatever error the layer recorded
// last.
void RaiseBassError(const QString& iName)
{
    const int code = AlGetLastError();
    RaiseBassError(iName, code, QString::fromStdString(AlGetLastErrorText()));
}

void RaiseDeviceNotFound()
{
    // Thrown as EListError, unlike the EBassAudio used for errors of the layer, and without saying
    // which device was sought.
    throw EListError(QStringLiteral("Item not found"));
}
