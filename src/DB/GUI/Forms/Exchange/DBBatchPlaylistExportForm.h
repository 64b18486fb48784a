#pragma once

// TDBBatchPlaylistExportForm: "Export Playlists" writes the stored hour
// playlists of a range of days to files, one per checked hour of each day,
// in any format a registered playlist exporter writes. The file names come
// from a template of date and time placeholders ("%Y-%M-%D-%h").
//
// The hours, folder, name template and format are kept per database in
// "preferences", "DBPlaylistExport <database ID>". GUI thread only.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/DateTimeTools.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IFactoryClass;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The first Monday after iToday (a Monday gives the one a week later).
QDate NextMondayAfter(QDate iToday);

class TDBBatchPlaylistExportForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBBatchPlaylistExportForm, TBaseDBAccessForm)

public:
    TDBBatchPlaylistExportForm(QWidget* iOwner, int iSubPlaylist, TDateTime iFirstSlot, const QString& iStation,
                               IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TDBBatchPlaylistExportForm() override;

    // What the dialog asks and shows, replaceable by tests.
    struct THooks
    {
        std::function<void(const QString& iMessage)> ShowMessage;
        std::function<QDate()> Today;
        // The folder of "...", empty for Cancel.
        std::function<QString(const QString& iCurrent)> PickFolder;
    };
    THooks Hooks;

    // "Export": refuses (the dialog stays open) without a folder, a name
    // template or a checked hour; else writes the files, stores the
    // settings and accepts. An error ends the run with its message; the
    // files written before stay.
    void Export();

    QString GetPreferencesSection() const override { return fPreferencesSection; }
    QList<int> CheckedHours() const;
    void SetCheckedHours(const QList<int>& iHours);

    void ChooseToday();
    void ChooseTomorrow();
    void ChooseNextMonday();
    void ChooseOneDay();
    void ChooseOneWeek();

    // Parts for tests.
    QDateEdit* FirstDay() const { return fFirstDay; }
    QDateEdit* LastDay() const { return fLastDay; }
    QListWidget* Hours() const { return fHours; }
    QLineEdit* OutputFolder() const { return fOutputFolder; }
    QLineEdit* FilenameFormat() const { return fFilenameFormat; }
    QComboBox* FileFormat() const { return fFileFormat; }
    QWidget* SubPlaylistGroup() const { return fSubPlaylistGroup; }
    QComboBox* SubPlaylistCombo() const { return fSubPlaylistCombo; }
    QPushButton* ExportButton() const { return fExport; }

private:
    QDate Today() const;
    void PickFolder();
    void ReadSettings();
    void WriteSettings();
    void Show(const QString& iMessage);

    const QString fStation;
    const TDateTime fFirstSlot;
    const int fSubPlaylist;
    const QString fPreferencesSection;
    QList<TRef<IFactoryClass>> fExporters;
    QStringList fExtensions;

    QDateEdit* fFirstDay = nullptr;
    QDateEdit* fLastDay = nullptr;
    QListWidget* fHours = nullptr;
    QLineEdit* fOutputFolder = nullptr;
    QLineEdit* fFilenameFormat = nullptr;
    QComboBox* fFileFormat = nullptr;
    QWidget* fSubPlaylistGroup = nullptr;
    QComboBox* fSubPlaylistCombo = nullptr;
    QPushButton* fExport = nullptr;
};
