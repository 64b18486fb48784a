#pragma once

// Sends an e-mail with the SMTP settings of the main configuration (category
// "Kestrova", section "SMTP"): "Host", "Port" (default 25), "Encryption" (a
// TSMTPEncryption key, default "None"), "User", "Password" (a stored
// password), "SenderAddress" (default "Kestrova@" and the computer name) and
// "DefaultRecipient", used when no recipient is given.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QString>

class IConfiguration;

// encSTARTTLS connects in plain and requires the upgrade to TLS; encSSL
// speaks TLS from the start. Keys are the names without "enc".
KV_ENUM(TSMTPEncryption, quint8, encNone, encSTARTTLS, encSSL)
using TSMTPEncryptions = TSet<TSMTPEncryption>;

// "Kestrova@" and the computer name ("localhost" when it has none).
QString DefaultSenderAddress();

// Raises EMessage for an "Encryption" that is not a key, rather than send
// in plain what was meant to be encrypted; connection, TLS and protocol
// errors of the mail client (ESSLEmailError) reach the caller.
void SendConfiguredEmail(IConfiguration* iConfiguration, const QString& iRecipient, const QString& iSubject,
                         const QString& iBody);
