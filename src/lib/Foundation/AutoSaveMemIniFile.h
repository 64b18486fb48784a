#pragma once

// An INI document held in memory and bound to one file: read whole when
// created, written whole by Save, and saved on destruction when changed.
//
// Reading: a missing file is an empty document. The text is UTF-8 or UTF-16
// (LE/BE) when it starts with that byte-order mark, else Windows-1252. Lines
// split at CR LF, CR or LF and lose leading and trailing characters up to
// code 32; empty lines and lines starting with ";" are skipped. "[name]"
// opens a section; a section name seen before makes its repeated block be
// ignored. Other lines belong to the open section: "key=text" (key without
// trailing, text without leading blanks), or a bare key without "=" that is
// kept for writing back but reads as absent. Lines before the first header
// are ignored.
//
// Writing: UTF-8 with byte-order mark, CR LF after every line, each section
// as "[name]", its lines, then an empty line. The file is replaced
// atomically, so a failed save leaves the previous file as it was.
//
// Section names and keys match without regard to case; within a section the
// first line of a key is the one that reads and writes address. The stored
// texts are kept as they stand: value encodings belong to the caller.
//
// Permissions: a save keeps those of the file it replaces (a new file gets
// the process's defaults). With ifaOwnerOnly it takes away every bit of
// group and others and keeps the owner's (a new file: read and write), so a
// file that may hold secrets is readable by its owner only.
//
// Not thread-safe: the owner serialises access.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

enum TIniFileAccess
{
    ifaKeepPermissions,
    ifaOwnerOnly
};

class TAutoSaveMemIniFile
{
public:
    // Reads the file; raises EFOpenError when it exists but cannot be read
    // or is not a regular file, EInOutError when it is larger than the cap
    // of whole-file reads (ReadFileBytes).
    explicit TAutoSaveMemIniFile(const QString& iFilename, TIniFileAccess iAccess = ifaKeepPermissions);
    // Saves when changed; a failure is written with qWarning, as a destructor
    // cannot raise. Owners that must see save errors call Save first.
    ~TAutoSaveMemIniFile();

    TAutoSaveMemIniFile(const TAutoSaveMemIniFile&) = delete;
    TAutoSaveMemIniFile& operator=(const TAutoSaveMemIniFile&) = delete;

    const QString& GetFilename() const { return fFilename; }
    // Set by every write, section erasure and deletion of a present key;
    // cleared by Save.
    bool GetChanged() const { return fChanged; }

    bool SectionExists(const QString& iSection) const;
    bool ValueExists(const QString& iSection, const QString& iKey) const;
    // The stored text of the key's first line, or iDefault when absent.
    QString ReadString(const QString& iSection, const QString& iKey, const QString& iDefault) const;
    // Replaces the text of the key's first line in place, or appends a line;
    // a missing section is appended first.
    void WriteString(const QString& iSection, const QString& iKey, const QString& iText);
    // Removes the key's first line.
    void DeleteKey(const QString& iSection, const QString& iKey);
    void EraseSection(const QString& iSection);

    // All section names in file order.
    QStringList ReadSections() const;
    // The key/text lines of the section in order, repeated keys included,
    // bare keys left out; empty when the section is absent.
    QList<std::pair<QString, QString>> ReadSectionValues(const QString& iSection) const;

    // Writes the whole document; raises EFCreateError or EInOutError naming
    // the file when that fails (the document then stays changed).
    void Save();

private:
    // Names compare by simple case folding, the way QString::compare does
    // without case; hashing folds as it goes, so look-ups allocate nothing.
    struct TFoldedHash
    {
        size_t operator()(const QString& iName) const noexcept;
    };
    struct TFoldedEqual
    {
        bool operator()(const QString& iA, const QString& iB) const noexcept;
    };
    template <class TValue>
    using TFoldedMap = std::unordered_map<QString, TValue, TFoldedHash, TFoldedEqual>;

    struct TLine
    {
        QString Key;
        QString Text;
        bool HasSeparator = true;
    };

    struct TSection
    {
        QString Name;
        std::vector<TLine> Lines;
        // Key to the index of its first line with a separator; kept only
        // for long sections, short ones are scanned.
        TFoldedMap<qsizetype> FirstLineOfKey;

        void AppendLine(TLine iLine);
        void DeleteLine(qsizetype iIndex);
        // The index of the key's first line with a separator, or -1.
        qsizetype IndexOfKey(const QString& iKey) const;

    private:
        bool IsIndexed() const;
        void IndexKey(const QString& iKey, qsizetype iIndex);
        void Reindex();
    };

    using TSectionList = std::list<TSection>;

    void Load();
    void ParseText(const QString& iText);
    const TSection* FindSection(const QString& iName) const;
    TSection& SectionForWriting(const QString& iName);
    QByteArray ToBytes() const;

    QString fFilename;
    TIniFileAccess fAccess;
    // A list keeps iterators valid when sections in the middle are erased.
    TSectionList fSections;
    TFoldedMap<TSectionList::iterator> fSectionOfName;
    bool fChanged = false;
};
