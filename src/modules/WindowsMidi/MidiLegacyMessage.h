#pragma once

// The MIDI message of the older configuration form: six hexadecimal digits
// SSDDVV (status, data 1, data 2), whose top bits of DD and VV choose the
// condition on the second data byte: both give any value, DD's alone
// greater, VV's alone less, neither equal.

#include "Actions/RemoteTypes.h"

#include <QString>

// Raises EConvertError for other text.
void ParseLegacyMidiMessage(const QString& iMessage, int& oStatus, int& oData1, int& oData2,
                            TDataCondition& oCondition);
