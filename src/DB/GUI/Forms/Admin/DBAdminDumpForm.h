#pragma once

// "Clone Database": collects where the open library goes (a new local
// database file or an empty SQL database on a server) and what to leave
// out, asks once and runs the cloning routine (DB/DBClone.h) with a
// progress window. A local target is written beside the file and moved in
// place only when the copy succeeded (the routine's own rule); the
// password is only handed to the routine, never kept, logged or shown.
//
// GUI thread only.

#include "DB/DBAccessIntf.h"
#include "DB/DBTypes.h"
#include "Foundation/DateTimeTools.h"

#include <QDialog>

#include <functional>

class IInstanceData;
class IProgressIndicator;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What OK hands to the cloning routine, in the routine's order.
struct TDBCloneParameters
{
    TDBSQLServerType ServerType = stSQLite;
    QString Host;
    // The file name for a local target.
    QString Database;
    QString User;
    QString Password;
    QString Options;
    bool IncludeIcons = true;
    bool IncludePlaylists = true;
    // 0: no limit.
    TDateTime PlaylistLimit;
    bool IncludeHistory = true;
    TDateTime HistoryLimit;
    // Empty: the target keeps the source's ID.
    QString NewDatabaseID;
};

class TDBAdminDumpForm : public QDialog
{
public:
    using TRunClone = std::function<void(IDBAccess* iSource, const TDBCloneParameters& iParameters)>;

    TDBAdminDumpForm(QWidget* iOwner, IDBAccess* iDBAccess, IInstanceData* iInstance);
    ~TDBAdminDumpForm() override;

    // The parameters of the controls as OK passes them.
    TDBCloneParameters Parameters() const;
    void accept() override;

    // Test hooks: the Yes/No question (default a message box, No default),
    // the information and error messages, and the clone itself (default
    // CloneDatabase with a "Clone Database" progress window).
    void SetAsk(std::function<bool(const QString&)> iAsk) { fAsk = std::move(iAsk); }
    void SetShowMessage(std::function<void(const QString&)> iShow) { fShowMessage = std::move(iShow); }
    void SetRunClone(TRunClone iRun) { fRunClone = std::move(iRun); }

    QRadioButton* LocalFileRadio() const { return rbLocalFile; }
    QRadioButton* SQLDatabaseRadio() const { return rbSQLDatabase; }
    QLineEdit* FileNameEdit() const { return edFileName; }
    QLineEdit* HostEdit() const { return edHost; }
    QLineEdit* DatabaseEdit() const { return edDatabase; }
    QLineEdit* UserEdit() const { return edUser; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    QComboBox* TypeCombo() const { return cbType; }
    QLineEdit* OptionsEdit() const { return edOptions; }
    QCheckBox* IncludePlaylistsCheck() const { return cbIncludePlaylists; }
    QCheckBox* PlaylistLimitCheck() const { return cbPlaylistLimit; }
    QDateEdit* PlaylistLimitDate() const { return dtPlaylistLimit; }
    QCheckBox* IncludeHistoryCheck() const { return cbIncludeHistory; }
    QCheckBox* HistoryLimitCheck() const { return cbHistoryLimit; }
    QDateEdit* HistoryLimitDate() const { return dtHistoryLimit; }
    QCheckBox* IncludeIconsCheck() const { return cbIncludeIcons; }
    QCheckBox* ChangeIDCheck() const { return cbChangeID; }
    QLineEdit* NewIDEdit() const { return edNewID; }
    QPushButton* NewIDButton() const { return btNewID; }

private:
    void BrowseFile();
    void RunClone(const TDBCloneParameters& iParameters);
    void ShowMessage(const QString& iText);

    const TRef<IDBAccess> fDBAccess;
    IInstanceData* const fInstance;
    QRadioButton* rbLocalFile = nullptr;
    QLineEdit* edFileName = nullptr;
    QRadioButton* rbSQLDatabase = nullptr;
    QLineEdit* edHost = nullptr;
    QLineEdit* edDatabase = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edOptions = nullptr;
    QCheckBox* cbIncludePlaylists = nullptr;
    QCheckBox* cbPlaylistLimit = nullptr;
    QDateEdit* dtPlaylistLimit = nullptr;
    QCheckBox* cbIncludeHistory = nullptr;
    QCheckBox* cbHistoryLimit = nullptr;
    QDateEdit* dtHistoryLimit = nullptr;
    QCheckBox* cbIncludeIcons = nullptr;
    QCheckBox* cbChangeID = nullptr;
    QLineEdit* edNewID = nullptr;
    QPushButton* btNewID = nullptr;
    std::function<bool(const QString&)> fAsk;
    std::function<void(const QString&)> fShowMessage;
    TRunClone fRunClone;
};
