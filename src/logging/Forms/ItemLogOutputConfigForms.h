/*
 * Declares one dialog class per output kind, each little more than a set of pointers to its
 * controls. The pointers start as null, are set once during construction and then stay the same,
 * so the getters return usable widgets as soon as a form exists. The widgets belong to their Qt
 * parents, which is why no class here has a destructor. The getters are const but hand out
 * modifiable widgets, so a caller can read or change what the dialog shows.
 */
#pragma once

// The dialogs of the item log outputs, one per output kind, each on the
// item log output form bases (logging/LogInterfaceConfigForms.h): they add a
// "General" tab (TuneIn: "TuneIn") in front of "Filter", "Regions" and
// "Options". Controls are bound to the settings by key; secrets are masked
// edits. The HTTP form also turns its grid's rows into the output's
// parameter list. ItemLogOutputFormClasses lists them for registration.

#include "logging/Forms/LogInterfaceConfigForms.h"

#include <QComboBox>
#include <QFormLayout>
#include <QList>
#include <QPlainTextEdit>
#include <QTableWidget>

// The only form here on the file log base. It adds its line format to that base's first tab and
// inserts no tab of its own.
class TFileLogInterfaceConfigForm : public TBaseFileLogInterfaceConfigForm
{
    // Names the class and its direct base. Each such line has a KV_DEFINE_CLASS block in the
    // source file, where the fields are linked to their keys; the base given here must match the
    // one in the class head.
    KV_CLASS(TFileLogInterfaceConfigForm, TBaseFileLogInterfaceConfigForm)

public:
    TFileLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* FormatEdit() const { return fFormatEdit; }

private:
    // Linked to the key "Format". A member without a link would be shown but not tied to a
    // setting.
    QLineEdit* fFormatEdit = nullptr;
};

// Pairs a target file with the template text for it. The path can be typed or picked with the
// browse button.
class TXMLLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TXMLLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TXMLLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* FilenameEdit() const { return fFilenameEdit; }
    QPlainTextEdit* TemplateMemo() const { return fTemplateMemo; }

private:
    // Run by the browse button. It changes the filename edit only when the dialog is accepted with
    // a file.
    void SelectFile();

    // Set by NewBrowseRow, not by a direct assignment in the constructor.
    QLineEdit* fFilenameEdit = nullptr;
    QPlainTextEdit* fTemplateMemo = nullptr;
};

// Takes a connection string and one SQL statement, both as single lines of text.
class TDatabaseLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TDatabaseLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TDatabaseLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    // Holds the connection string; the name follows the setting key "URL".
    QLineEdit* URLEdit() const { return fURLEdit; }
    QLineEdit* StatementEdit() const { return fStatementEdit; }

private:
    QLineEdit* fURLEdit = nullptr;
    QLineEdit* fStatementEdit = nullptr;
};

// Recipients, subject and body are linked fields, so this form needs no load or save code of its
// own.
class TEmailLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TEmailLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TEmailLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* RecipientEdit() const { return fRecipientEdit; }
    QLineEdit* SubjectEdit() const { return fSubjectEdit; }
    QPlainTextEdit* BodyMemo() const { return fBodyMemo; }

private:
    QLineEdit* fRecipientEdit = nullptr;
    QLineEdit* fSubjectEdit = nullptr;
    QPlainTextEdit* fBodyMemo = nullptr;
};

// For the GET, POST and multipart outputs alike.
class THTTPLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    // Apart from the links, this class overrides DoLoad and DoSave, since the grid has no setting
    // key. Both call the base version first.
    KV_CLASS(THTTPLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    THTTPLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* BaseURLEdit() const { return fBaseURLEdit; }
    // Columns "Parameter" and "Value".
    QTableWidget* ParameterGrid() const { return fParameterGrid; }
    QCheckBox* UTF8EncodingCheck() const { return fUTF8EncodingCheck; }
    QLineEdit* UserEdit() const { return fUserEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    // A new empty row at the end.
    void AddParameterRow();

protected:
    // Replaces all rows in the grid with the output's current parameters, so it can be run more
    // than once without doubling them.
    void DoLoad(IInterface* iObject) override;
    // Rows without a name are left out.
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fBaseURLEdit = nullptr;
    // Not linked to a key, unlike the other controls of this form. Column 0 holds the name, column
    // 1 the value.
    QTableWidget* fParameterGrid = nullptr;
    QCheckBox* fUTF8EncodingCheck = nullptr;
    QLineEdit* fUserEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
};

// For the Shoutcast output; the Icecast 2 form adds mount and user.
class TBaseStreamingLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TBaseStreamingLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TBaseStreamingLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* URLEdit() const { return fURLEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* LogFormatEdit() const { return fLogFormatEdit; }

protected:
    // The group with URL and password, for derived forms to append rows to. It is set in this
    // class's constructor, so it can be used from a derived constructor on.
    QFormLayout* StreamParameters() const { return fStreamParameters; }

private:
    QFormLayout* fStreamParameters = nullptr;
    QLineEdit* fURLEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fLogFormatEdit = nullptr;
};

// Inherits URL, password and log format with their links, and declares only what it adds.
class TIcecast2LogInterfaceConfigForm : public TBaseStreamingLogInterfaceConfigForm
{
    KV_CLASS(TIcecast2LogInterfaceConfigForm, TBaseStreamingLogInterfaceConfigForm)

public:
    TIcecast2LogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* MountEdit() const { return fMountEdit; }
    QLineEdit* UserEdit() const { return fUserEdit; }

private:
    QLineEdit* fMountEdit = nullptr;
    QLineEdit* fUserEdit = nullptr;
};

// Three credentials or IDs and a switch for the transport, all on one tab in front of the
// inherited ones.
class TTuneInLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TTuneInLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TTuneInLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* PartnerIDEdit() const { return fPartnerIDEdit; }
    QLineEdit* PartnerKeyEdit() const { return fPartnerKeyEdit; }
    QLineEdit* StationIDEdit() const { return fStationIDEdit; }
    // Linked to "UseHTTPS". The check box only holds the choice; the form itself makes no request.
    QCheckBox* UseHTTPSCheck() const { return fUseHTTPSCheck; }

private:
    QLineEdit* fPartnerIDEdit = nullptr;
    QLineEdit* fPartnerKeyEdit = nullptr;
    QLineEdit* fStationIDEdit = nullptr;
    QCheckBox* fUseHTTPSCheck = nullptr;
};

// The public ingest hosts of Radioplayer version 1 and the now-playing
// ingest URL of version 2 that the forms offer.
QStringList RadioplayerIngestHosts();
// Returns a complete address, ready for the "URL:" combo, where the function above returns bare
// host names.
QString RadioplayerNowPlayingURL();

// Takes a host name, while the form for version 2 takes a whole URL and a station UID as well. The
// two share the format rows but no common base beyond the general one, so a change to the other
// fields has to be made in each.
class TRadioplayerLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TRadioplayerLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TRadioplayerLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    // Editable: read the value with currentText(), because a typed host has no index in the list.
    QComboBox* HostCombo() const { return fHostCombo; }
    QLineEdit* UserEdit() const { return fUserEdit; }
    QLineEdit* StationIDEdit() const { return fStationIDEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* ArtistFormatEdit() const { return fArtistFormatEdit; }
    QLineEdit* TitleFormatEdit() const { return fTitleFormatEdit; }
    QLineEdit* DescriptionFormatEdit() const { return fDescriptionFormatEdit; }
    QLineEdit* ImageURLFormatEdit() const { return fImageURLFormatEdit; }

private:
    QComboBox* fHostCombo = nullptr;
    QLineEdit* fUserEdit = nullptr;
    QLineEdit* fStationIDEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fArtistFormatEdit = nullptr;
    QLineEdit* fTitleFormatEdit = nullptr;
    QLineEdit* fDescriptionFormatEdit = nullptr;
    QLineEdit* fImageURLFormatEdit = nullptr;
};

// Separate from the version 1 form, not derived from it, although most members have the same names
// and keys.
class TRadioplayer2LogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TRadioplayer2LogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TRadioplayer2LogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    // Editable in the same way as the host combo of version 1, with one suggestion.
    QComboBox* URLCombo() const { return fURLCombo; }
    QLineEdit* UserEdit() const { return fUserEdit; }
    QLineEdit* StationIDEdit() const { return fStationIDEdit; }
    // A second identifier beside the station ID, with its own key "StationUID".
    QLineEdit* StationUIDEdit() const { return fStationUIDEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* ArtistFormatEdit() const { return fArtistFormatEdit; }
    QLineEdit* TitleFormatEdit() const { return fTitleFormatEdit; }
    QLineEdit* DescriptionFormatEdit() const { return fDescriptionFormatEdit; }
    QLineEdit* ImageURLFormatEdit() const { return fImageURLFormatEdit; }

private:
    QComboBox* fURLCombo = nullptr;
    QLineEdit* fUserEdit = nullptr;
    QLineEdit* fStationIDEdit = nullptr;
    QLineEdit* fStationUIDEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fArtistFormatEdit = nullptr;
    QLineEdit* fTitleFormatEdit = nullptr;
    QLineEdit* fDescriptionFormatEdit = nullptr;
    QLineEdit* fImageURLFormatEdit = nullptr;
};

// Connection data for a multiplexer, together with the format of the DLS text.
class TMediaBroadcastPADLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TMediaBroadcastPADLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TMediaBroadcastPADLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* HostEdit() const { return fHostEdit; }
    // Digits only.
    QLineEdit* PortEdit() const { return fPortEdit; }
    QLineEdit* LoginEdit() const { return fLoginEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* DLSFormatEdit() const { return fDLSFormatEdit; }

private:
    QLineEdit* fHostEdit = nullptr;
    // Holds text, not a number. It may be empty, so code that converts it must allow for that.
    QLineEdit* fPortEdit = nullptr;
    QLineEdit* fLoginEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fDLSFormatEdit = nullptr;
};

// Needs just a URL and a token for the connection, with no separate user name.
class TPanedaAPILogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TPanedaAPILogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TPanedaAPILogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    QLineEdit* URLEdit() const { return fURLEdit; }
    QLineEdit* TokenEdit() const { return fTokenEdit; }
    QLineEdit* DLSFormatEdit() const { return fDLSFormatEdit; }

private:
    QLineEdit* fURLEdit = nullptr;
    // Created as a masked edit; text() still returns the token itself.
    QLineEdit* fTokenEdit = nullptr;
    QLineEdit* fDLSFormatEdit = nullptr;
};

// Every form above, and the two bases, in registration order.
QList<TClass> ItemLogOutputFormClasses();
