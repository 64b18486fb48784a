#pragma once

// The instance's single entry point for turning a file name or URL into
// readable file data: path replacement, the choice between reading
// directly, copying to memory or to a scrambled temporary file, HTTP
// downloads and FTP fetches, one shared data per file version in the
// process, and change watching.

#include "Classes/Objects/UpdateObject.h"
#include "Classes/FileAccess/FileManagerTypes.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>

class IFileManager : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{7D2A9C41-3E86-4B1F-A5D0-9C4E2B7F1A63}")
public:
    // Getters read under the read lock; setters change the running values
    // only (nothing is written to the configuration) and announce a change
    // only when the value differs.
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool iValue) = 0;
    virtual TFileManagementOptions GetOptions() const = 0;
    virtual void SetOptions(TFileManagementOptions iValue) = 0;
    // KiB; 0 or less: no copies in memory.
    virtual int GetMemoryFileLimit() const = 0;
    virtual void SetMemoryFileLimit(int iValue) = 0;
    // Any thread. iPurpose matters only for "dbserver:" names. With
    // iMonitor a local file is watched: the result's observers get
    // MSG_FILEDATA_FILECHANGE [file name, size, date] once, when the file
    // has changed and stayed so for one check interval (5 s). Raises
    // EMessage for names it cannot serve; a local file that cannot be
    // opened raises EFOpenError.
    virtual TRef<IFileData> CreateFileDataForFile(const QString& iFilename, TAudioPurpose iPurpose,
                                                  bool iMonitor) = 0;

protected:
    ~IFileManager() override = default;
};
