#pragma once

// What runs an encoding: the encoder program's arguments (never a shell
// line) or our own WAV writer, and the sample form it is fed.

#include "modules/BassAudio/Encoding/FileEncoderTypes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// What the encoder is fed: raw samples (to a program) or our WAV writer.
enum class TEncoderFeed : quint8 { Raw16, Raw32, Wav16, Wav32 };

struct TEncoderCommand
{
    // Empty for the WAV formats.
    QStringList Arguments;
    TEncoderFeed Input = TEncoderFeed::Raw16;
    bool RF64 = false;
};

struct TEncoderCommandSettings
{
    TEncoderFileFormat Format = effMP3;
    qint32 Bitrate = 128;
    TEncoderStereoMode Mode = esmStereo;
    QString Options;
};

// The command for a stream of iRate Hz and iChannels channels writing to
// iOutput ("-": standard output). The options are split like a command line
// (double quotes group); the output name is always one argument, and the
// custom formats' $FILENAME, $SAMPLERATE and $CHANNELS are replaced inside
// the split arguments. Raises Exception "Invalid channel count %d for LAME"
// ("... for TwoLAME") and "Unhandled format".
TEncoderCommand BuildEncoderCommand(const TEncoderCommandSettings& iSettings, quint32 iRate, quint32 iChannels,
                                    const QString& iOutput);

// The rate in kHz as LAME wants it: "44.1", "48", "22.05".
QString KiloHertz(quint32 iRate);

// Float samples to 16-bit little-endian, clipped at full scale.
void FloatToPcm16(const float* iSamples, size_t iCount, std::vector<qint16>& oSamples);
