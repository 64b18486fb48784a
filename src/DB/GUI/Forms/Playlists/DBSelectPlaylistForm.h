#pragma once

// TDBSelectPlaylistForm ("Select Playlist"): one week of a station's stored
// hour playlists of one sub-playlist as 24 hours by 7 days, from the
// database's first day of the week. The user picks an hour (OK or a double
// click) and checks hours for errors, refreshes their advertising or
// deletes them, for one hour, one day or the whole week. The cells show the
// hour's duration against the sub-playlist's target, the error check's
// result or one playlist attribute.
//
// An advertising refresh saves a changed hour with the version it was read
// with: an hour someone else saved since is reported and left as they
// stored it.
//
// The view mode is kept per database in "DBSelectPlaylist <database ID>"
// of the category "preferences". GUI thread only.

#include "DB/DBTypes.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/DateTimeTools.h"

#include <array>
#include <functional>

class IProgressIndicator;
class IStandardAttributeList;
class IStrings;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTableWidget;

struct TDBSelectPlaylistData
{
    int Count = 0;
    // Seconds.
    double Duration = 0;
    TRef<IStrings> Attributes;
    // Null until the hour was checked.
    TRef<IStrings> Errors;
};

class TDBSelectPlaylistForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBSelectPlaylistForm, TBaseDBAccessForm)

public:
    // The view tabs before the attribute tabs.
    enum TFixedView
    {
        vmDuration,
        vmErrorCheck
    };
    // The icon names, as the cells' icon role gives them.
    static const QString cIconOK;
    static const QString cIconError;
    static const QString cIconQuestion;
    static constexpr int cIconRole = Qt::UserRole + 1;

    TDBSelectPlaylistForm(QWidget* iOwner, TDateTime iSlot, int iSubPlaylist, const QString& iStation,
                          IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TDBSelectPlaylistForm() override;

    // What the dialog asks and shows, replaceable by tests.
    struct THooks
    {
        std::function<void(const QString& iMessage)> ShowMessage;
        // Yes/No with No as the default.
        std::function<bool(const QString& iQuestion)> AskYesNo;
        // The progress windows; default a progress window of this dialog.
        std::function<TRef<IProgressIndicator>(const QString& iTitle)> CreateProgress;
    };
    THooks Hooks;

    TDateTime SelectedSlot() const { return fSelectedSlot; }
    int SelectedSubPlaylist() const { return fSubPlaylist; }
    TDateTime Week() const { return fWeek; }
    const TDBSelectPlaylistData& Data(int iDay, int iHour) const { return fData[iDay][iHour]; }

    void LoadWeek(TDateTime iFirstDay);
    void PreviousWeek();
    void NextWeek();
    void SetViewMode(int iIndex);
    int ViewMode() const;
    // The focused cell (row = hour, column = day + 1); column 0 takes no focus.
    void FocusCell(int iRow, int iColumn);
    // A double click on a cell.
    void CellDoubleClicked(int iRow, int iColumn);

    // The ranges of the grid's menu: the focused hour, its day, the week.
    enum TRange
    {
        rgSlot,
        rgDay,
        rgWeek
    };
    void ErrorCheck(TRange iRange);
    void UpdateAdvertising(TRange iRange);
    void Delete(TRange iRange);

    QTableWidget* Grid() const { return vstGrid; }
    QTabBar* SubPlaylistTabs() const { return tcSubPlaylist; }
    QTabBar* ViewTabs() const { return tsViewMode; }
    QLabel* WeekLabel() const { return lblWeek; }
    QMenu* GridMenu() const { return mnuGrid; }
    QPushButton* OKButton() const { return btnOk; }
    QAction* MenuAction(const QString& iObjectName) const;

protected:
    void done(int iResult) override;
    void resizeEvent(QResizeEvent* iEvent) override;

private:
    struct TCell
    {
        int Day;
        int Hour;
    };
    QVector<TCell> CellsOf(TRange iRange) const;
    TDateTime SlotOf(int iDay, int iHour) const;
    void RepaintGrid();
    void SizeColumns();
    void ShowMessage(const QString& iMessage);
    bool Ask(const QString& iQuestion);
    TRef<IProgressIndicator> Progress(const QString& iTitle);
    double TargetDuration() const;
    QString SettingsSection() const;

    TDBSubPlaylistInfoArray fSubPlaylists;
    int fSubPlaylist = 0;
    QString fStation;
    TDateTime fSelectedSlot;
    TDateTime fWeek;
    std::array<std::array<TDBSelectPlaylistData, 24>, 7> fData;
    TRef<IStandardAttributeList> fStandardAttributes;

    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QLabel* lblWeek = nullptr;
    QTabBar* tcSubPlaylist = nullptr;
    QTableWidget* vstGrid = nullptr;
    QTabBar* tsViewMode = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* mnuGrid = nullptr;
};
