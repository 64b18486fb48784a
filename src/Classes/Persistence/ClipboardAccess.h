#pragma once

// The system clipboard for the rest of the program: open it, empty it, put
// texts on it under named formats, read them back, close it. Serializable
// objects copy and paste through these, and so do the drag data of lists.
//
// Formats are MIME types. A format name (as "Kestrova Sample" or
// "Kestrova Sample JSON") maps to "application/x-kestrova-" followed by the
// name in lower case, every run of characters other than ASCII letters and
// digits turned into one "-" ("application/x-kestrova-kestrova-sample-json"):
// every process of the system finds the same format under the same name.
// Texts under our own formats travel as UTF-16 little-endian with a
// terminating zero character; the plain text format is the platform's text.
//
// Opening collects what is put on the clipboard; closing hands it to the
// system in one piece. A caller opens, acts and closes (TOpenedClipboard does
// that for a scope), and only a caller that copies empties it first. Every
// routine is for the GUI thread of a QGuiApplication; elsewhere the clipboard
// cannot be opened and offers no format.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QString>

class IPersistentStorage;
class QClipboard;
class ISXMLDocument;

// A clipboard format: its MIME type.
using TClipboardFormat = QString;

// Reading a format the clipboard does not hold ("Cannot read clipboard
// data: %d"), a failed allocation ("Could not allocate memory."), or a
// clipboard that cannot be opened for copying.
KV_DECLARE_EXCEPTION(EClipboardError, Exception)

// The application's clipboard; null without a GUI application or off its
// thread.
QClipboard* GuiClipboard();

// The plain Unicode text every program reads.
TClipboardFormat ClipboardTextFormat();

// False off the GUI thread, without a GUI application, or while the
// clipboard is open already.
bool ClipboardOpen();
// Discards everything on the clipboard; what is put afterwards replaces it.
// The open-clipboard routines raise EAssertionFailed on a closed clipboard.
void ClipboardEmpty();
// Hands what was emptied or put since opening to the system.
void ClipboardClose();

// The format of a name; raises EAssertionFailed for a name without letters
// or digits.
TClipboardFormat RegisterClipboardFormatName(const QString& iName);
// Whether the clipboard offers the format; needs no opened clipboard.
bool ClipboardHasFormat(const TClipboardFormat& iFormat);
// Adds iText under iFormat to the open clipboard, after what it holds.
void ClipboardSetText(const TClipboardFormat& iFormat, const QString& iText);
// Adds the bytes of iData, as they are, under iFormat to the open clipboard.
void ClipboardSetData(const TClipboardFormat& iFormat, const QByteArray& iData);
// The text of the format on the open clipboard.
QString ClipboardGetText(const TClipboardFormat& iFormat);
// The text parsed; parse errors propagate (EXMLDocError, EJSONError).
TRef<ISXMLDocument> ClipboardGetXMLDocument(const TClipboardFormat& iFormat);
TRef<IPersistentStorage> ClipboardGetPersistentStorage(const TClipboardFormat& iFormat);

// A text as the data block of our formats: its UTF-16 little-endian code
// units and a zero unit. The empty text gives two zero bytes.
QByteArray StringToGlobalMemory(const QString& iText);
// The code units of a data block up to its first zero unit (or its end).
QString GlobalMemoryToString(const QByteArray& iData);

// Opens the clipboard for a scope and closes it when the scope ends, also
// through an exception.
class TOpenedClipboard
{
public:
    TOpenedClipboard() : fOpened(ClipboardOpen()) {}
    ~TOpenedClipboard()
    {
        if (fOpened)
            ClipboardClose();
    }
    TOpenedClipboard(const TOpenedClipboard&) = delete;
    TOpenedClipboard& operator=(const TOpenedClipboard&) = delete;

    bool IsOpen() const { return fOpened; }

private:
    bool fOpened;
};
