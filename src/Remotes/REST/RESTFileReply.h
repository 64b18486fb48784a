#pragma once

// A file as the reply of a transfer (Remotes/REST/RESTTransfer.h), streamed
// from the disk (sendfile on plain connections), with one byte range when
// the request asks for it: 206 with "Content-Range", 416 with
// "Content-Range: bytes */<size>" for a range the file does not have, and
// 416 without anything else for two or more ranges (no multipart replies).

#include <QString>

class TRESTTransfer;

struct TRESTFileReplyOptions
{
    // Empty: by the file's extension from the MIME table.
    QString ContentType;
    // Honour "Range" and send "Accept-Ranges: bytes".
    bool Ranges = true;
    // A whole-file reply names the file as an attachment.
    bool Attachment = true;
};

// The file is opened for reading, shared with other readers and writers.
// Raises ERESTException 404 "File not found" when it cannot be opened.
void ReplyRESTFile(TRESTTransfer& ioTransfer, const QString& iFilename, const TRESTFileReplyOptions& iOptions = {});

// "attachment; filename=\"<name>\"" with quotes and backslashes escaped.
QByteArray RESTAttachmentDisposition(const QString& iName);
