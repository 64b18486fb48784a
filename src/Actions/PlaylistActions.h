#pragma once

// The actions that act on a playlist's playback control: put a file, a
// network file or a stream into the playlist and start it, load, insert,
// append or shuffle playlists from files, and switch or drive automation.
//
// The kinds that start read whether the playlist was playing before they
// change its content; afterwards a playing playlist fades to the new
// material (AutomationNext), an idle one starts (AutomationPlay). The next
// position is the control's next index, 0 when it has none. File names and
// URLs are expanded at the caller's offset plus the action's own when the
// action uses variables.

#include "Actions/BaseAction.h"
#include "Actions/PlaylistActionTypes.h"
#include "Classes/FileAccess/FileImportTypes.h"

#include <QString>

class IPlaylist;
class IPlaylistItem;

class IBaseFileAction : public virtual IInterface
{
    KV_INTERFACE_ID("{6A1E3C58-2D94-4B07-8E5F-C9B2A7D40E13}")
public:
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;

protected:
    ~IBaseFileAction() override = default;
};

class IPlaylistAction : public virtual IInterface
{
    KV_INTERFACE_ID("{B3D07F29-6E1A-4C85-9A42-5F8E1C3B7D60}")
public:
    // The class ID of the importer; empty: chosen by the file's extension.
    virtual QString GetFileFormat() const = 0;
    virtual void SetFileFormat(const QString& iValue) = 0;
    virtual TFileImportTasks GetFileImportTasks() const = 0;
    virtual void SetFileImportTasks(TFileImportTasks iValue) = 0;
    virtual PlaylistAction::TPlaylistActionOptions GetPlaylistOptions() const = 0;
    virtual void SetPlaylistOptions(PlaylistAction::TPlaylistActionOptions iValue) = 0;

protected:
    ~IPlaylistAction() override = default;
};

class IURLAction : public virtual IInterface
{
    KV_INTERFACE_ID("{E7C54A12-9B3F-4D68-A1E0-34D6F8B29C75}")
public:
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;
    virtual QString GetItemTitle() const = 0;
    virtual void SetItemTitle(const QString& iValue) = 0;

protected:
    ~IURLAction() override = default;
};

class IStreamAction : public virtual IInterface
{
    KV_INTERFACE_ID("{29F8B6D1-4C07-4E3A-B5D9-7A1C0E6F3842}")
public:
    // Seconds; 0 makes an endless stream item.
    virtual double GetDuration() const = 0;
    virtual void SetDuration(double iValue) = 0;

protected:
    ~IStreamAction() override = default;
};

// "Filename": an audio file or a playlist file.
class TBaseFileAction : public TBaseAction, public virtual IBaseFileAction
{
    KV_CLASS(TBaseFileAction, TBaseAction)

public:
    explicit TBaseFileAction(IInstanceData* iInstance);

    // "<description> (<file name>)".
    QString GetCaption() const override;
    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;

protected:
    ~TBaseFileAction() override;

private:
    QString fFilename;
};

// An audio file inserted at the next position; iStart also starts it.
class TFileAction : public TBaseFileAction
{
    KV_CLASS(TFileAction, TBaseFileAction)

public:
    using TBaseFileAction::TBaseFileAction;

protected:
    ~TFileAction() override = default;

    // The item is read from the file inside the control's update bracket.
    void InsertFile(int iDefaultPlaylist, double iTimeOffset, bool iStart);
};

class TPlayFileAction final : public TFileAction
{
    KV_CLASS(TPlayFileAction, TFileAction)

public:
    using TFileAction::TFileAction;

protected:
    ~TPlayFileAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TInsertFileAction final : public TFileAction
{
    KV_CLASS(TInsertFileAction, TFileAction)

public:
    using TFileAction::TFileAction;

protected:
    ~TInsertFileAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

// A playlist file read by the importer of "FileFormat" or of its extension,
// with "FileImportTasks" for its files; with the option CurrentHourOnly only
// the hour of now plus the action's own offset.
class TBasePlaylistAction : public TBaseFileAction, public virtual IPlaylistAction
{
    KV_CLASS(TBasePlaylistAction, TBaseFileAction)

public:
    explicit TBasePlaylistAction(IInstanceData* iInstance);

    QString GetFileFormat() const override;
    void SetFileFormat(const QString& iValue) override;
    TFileImportTasks GetFileImportTasks() const override;
    void SetFileImportTasks(TFileImportTasks iValue) override;
    PlaylistAction::TPlaylistActionOptions GetPlaylistOptions() const override;
    void SetPlaylistOptions(PlaylistAction::TPlaylistActionOptions iValue) override;

protected:
    ~TBasePlaylistAction() override;

    // Raises the importers' errors, "Unknown file extension: %s" among them.
    TRef<IPlaylist> LoadPlaylistFile(double iTimeOffset) const;

private:
    QString fFileFormat;
    TFileImportTasks fFileImportTasks;
    PlaylistAction::TPlaylistActionOptions fPlaylistOptions;
};

#define KV_PLAYLIST_ACTION(Name)                                                                                       \
    class Name final : public TBasePlaylistAction                                                                      \
    {                                                                                                                  \
        KV_CLASS(Name, TBasePlaylistAction)                                                                            \
                                                                                                                       \
    public:                                                                                                            \
        using TBasePlaylistAction::TBasePlaylistAction;                                                                \
                                                                                                                       \
    protected:                                                                                                         \
        ~Name() override = default;                                                                                    \
        void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;                                             \
    };

// Replaces the content.
KV_PLAYLIST_ACTION(TLoadPlaylistAction)
// Replaces the content and starts.
KV_PLAYLIST_ACTION(TLoadAndPlayPlaylistAction)
// Inserts at the next position.
KV_PLAYLIST_ACTION(TInsertPlaylistAction)
// Inserts at the next position and starts.
KV_PLAYLIST_ACTION(TInsertAndPlayPlaylistAction)
// Appends at the end.
KV_PLAYLIST_ACTION(TAppendPlaylistAction)
// Shuffles the items from the next one on; loads no file.
KV_PLAYLIST_ACTION(TShufflePlaylistAction)

#undef KV_PLAYLIST_ACTION

// Drives automation; the caption is the description.
class TBaseAutomationAction : public TBaseAction
{
    KV_CLASS(TBaseAutomationAction, TBaseAction)

public:
    using TBaseAction::TBaseAction;

protected:
    ~TBaseAutomationAction() override = default;

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
    virtual void Drive(IPlaybackControl* iControl) = 0;
};

#define KV_AUTOMATION_ACTION(Name)                                                                                     \
    class Name final : public TBaseAutomationAction                                                                    \
    {                                                                                                                  \
        KV_CLASS(Name, TBaseAutomationAction)                                                                          \
                                                                                                                       \
    public:                                                                                                            \
        using TBaseAutomationAction::TBaseAutomationAction;                                                            \
                                                                                                                       \
    protected:                                                                                                         \
        ~Name() override = default;                                                                                    \
        void Drive(IPlaybackControl* iControl) override;                                                               \
    };

KV_AUTOMATION_ACTION(TAutomationOnAction)
KV_AUTOMATION_ACTION(TAutomationOffAction)
KV_AUTOMATION_ACTION(TAutomationPlayAction)
KV_AUTOMATION_ACTION(TAutomationNextAction)
KV_AUTOMATION_ACTION(TAutomationStopAction)

#undef KV_AUTOMATION_ACTION

// "URL" and "ItemTitle" of the item the action builds and inserts at the
// next position inside the control's update bracket.
class TBaseURLAction : public TBaseAction, public virtual IURLAction
{
    KV_CLASS(TBaseURLAction, TBaseAction)

public:
    explicit TBaseURLAction(IInstanceData* iInstance);

    QString GetURL() const override;
    void SetURL(const QString& iValue) override;
    QString GetItemTitle() const override;
    void SetItemTitle(const QString& iValue) override;

protected:
    ~TBaseURLAction() override;

    virtual TRef<IPlaylistItem> CreateItem(double iTimeOffset) = 0;
    void InsertItem(int iDefaultPlaylist, double iTimeOffset, bool iStart);

private:
    QString fURL;
    QString fItemTitle;
};

// A stream item: finite of "Duration" seconds, or endless when it is 0.
class TBaseStreamAction : public TBaseURLAction, public virtual IStreamAction
{
    KV_CLASS(TBaseStreamAction, TBaseURLAction)

public:
    explicit TBaseStreamAction(IInstanceData* iInstance);

    // "<description> (<item title, or the URL without one>)".
    QString GetCaption() const override;
    double GetDuration() const override;
    void SetDuration(double iValue) override;

protected:
    ~TBaseStreamAction() override;

    TRef<IPlaylistItem> CreateItem(double iTimeOffset) override;

private:
    double fDuration = 0;
};

class TPlayStreamAction final : public TBaseStreamAction
{
    KV_CLASS(TPlayStreamAction, TBaseStreamAction)

public:
    using TBaseStreamAction::TBaseStreamAction;

protected:
    ~TPlayStreamAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TInsertStreamAction final : public TBaseStreamAction
{
    KV_CLASS(TInsertStreamAction, TBaseStreamAction)

public:
    using TBaseStreamAction::TBaseStreamAction;

protected:
    ~TInsertStreamAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

// A file item whose file name is the URL.
class TBaseNetworkFileAction : public TBaseURLAction
{
    KV_CLASS(TBaseNetworkFileAction, TBaseURLAction)

public:
    using TBaseURLAction::TBaseURLAction;

protected:
    ~TBaseNetworkFileAction() override = default;

    TRef<IPlaylistItem> CreateItem(double iTimeOffset) override;
};

class TPlayNetworkFileAction final : public TBaseNetworkFileAction
{
    KV_CLASS(TPlayNetworkFileAction, TBaseNetworkFileAction)

public:
    using TBaseNetworkFileAction::TBaseNetworkFileAction;

protected:
    ~TPlayNetworkFileAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TInsertNetworkFileAction final : public TBaseNetworkFileAction
{
    KV_CLASS(TInsertNetworkFileAction, TBaseNetworkFileAction)

public:
    using TBaseNetworkFileAction::TBaseNetworkFileAction;

protected:
    ~TInsertNetworkFileAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};
