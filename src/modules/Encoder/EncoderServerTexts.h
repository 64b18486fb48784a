#pragma once

// The texts the streaming connections read from the outside: the listener
// statistics replies of Shoutcast and Icecast servers, and the request a
// listener of the integrated server sends; and the cleaning of what they
// send out.

#include <QString>

#include <cstddef>
#include <string>

// Control characters (CR, LF, ...) become blanks, so no field of ours can
// split a request line, a header or a chunk line.
QString WithoutControls(const QString& iText);

// The listener count of a Shoutcast statistics reply
// ("<CURRENTLISTENERS>n</CURRENTLISTENERS>", any case). Raises Exception
// when the reply holds no such node.
qint32 ParseShoutcastListeners(const QString& iReply);

// The listener count of an Icecast statistics reply ("<Listeners>n</Listeners>",
// any case). Raises Exception when the reply holds no such node.
qint32 ParseIcecastListeners(const QString& iReply);

enum class TListenerRequest {
    Incomplete, // the request's head has not ended yet
    Get,        // a complete GET request: the stream is served
    Refused,    // a complete request of another method
    TooLarge,   // no end of the head within the size bound
};

// What the bytes a listener sent so far ask for. A head ends with an empty
// line ("\r\n\r\n"); one that has not ended within iMaxBytes is too large.
TListenerRequest ReadListenerRequest(const std::string& iReceived, std::size_t iMaxBytes);
