#pragma once

// Lists of file names as the desktop's file windows exchange them by
// clipboard and by drag and drop, so a copied playlist pastes into a file
// window as the audio files it plays and files copied in a file window paste
// into a playlist.
//
// Forms: "text/uri-list" (one URL per line, each ended by CR LF) and the
// copied-files form of GNOME-style file managers, "x-special/gnome-copied-files"
// ("copy", then one URL per line). Local names travel as file: URLs, remote
// ones (http:, https:, ftp:) as they are. Beside them a copy may offer the
// names under which a receiver is to create the files, the n-th name for the
// n-th file, in a format of our own ("FileNameMapW"): the names in UTF-16
// little-endian, each followed by a zero character, then one more zero
// character.
//
// The clipboard routines are for the GUI thread. Qt's clipboard takes raw
// bytes only as a whole data object, so the two setters open and close the
// clipboard themselves and add their formats to what it holds; call them
// after the clipboard has been closed.

#include "Classes/Persistence/ClipboardAccess.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

class IStrings;
class QMimeData;

TClipboardFormat URIListFormat();
TClipboardFormat CopiedFilesFormat();
TClipboardFormat FileNameMapFormat();

class TClipboardFileList
{
public:
    TClipboardFileList() = default;
    explicit TClipboardFileList(QStringList iFilenames);

    // The names of the indexes 0 to iLastIndex (none for -1); an index
    // outside iNames raises EArgumentOutOfRangeException.
    static TClipboardFileList FromArray(const QStringList& iNames, int iLastIndex);
    static TClipboardFileList FromStrings(const IStrings* iNames);
    // The files of the URI list, else of the copied-files form, in order;
    // nothing when iData (which may be null) offers neither.
    static std::optional<TClipboardFileList> FromMimeData(const QMimeData* iData);

    const QStringList& Filenames() const { return fFilenames; }
    QByteArray ToURIList() const;
    QByteArray ToCopiedFiles() const;
    // Both forms, replacing those iData has.
    void AddTo(QMimeData& ioData) const;

private:
    QStringList fFilenames;
};

// The file-name-map data of the names.
QByteArray BuildFileNameMap(const IStrings* iNames);

// Whether the clipboard offers a list of files.
bool ClipboardHasFiles();
// Add their formats to the open clipboard (EAssertionFailed when it is
// closed), after what it holds.
void SetClipboardFiles(const IStrings* iNames);
void SetClipboardFileNameMap(const IStrings* iNames);
// oNames becomes a new list first, then receives the clipboard's files in
// order. Raises EClipboardError "Cannot read clipboard data: 0" when the
// clipboard offers no list of files (oNames stays empty).
void GetClipboardFiles(TRef<IStrings>& oNames);
