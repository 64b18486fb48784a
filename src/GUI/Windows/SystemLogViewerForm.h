#pragma once

// The system log's windows:
// - TBaseSystemLogViewerForm: the tree of entries ("Time", "Category",
//   "Message", "Data"; everything plain text) with the category filter
//   (hidden rows stay in their place), the search (every word of the
//   search field, in any order and case, in the entry's one-line text form;
//   matching rows are highlighted, Enter goes to the next one), Copy and
//   "Open..." for an archived log.
// - TLiveSystemLogViewerForm: the running instance's log. It observes the
//   log first and then reads what it holds, skipping announced entries it
//   already has, so no entry is lost or shown twice; every 10 s it drops the
//   rows the log itself no longer keeps. CheckStartupErrors offers the
//   errors logged while the instance started.
// - TArchiveSystemLogViewerForm: one daily log file, a JSON object a line;
//   lines that do not parse, and lines longer than cMaxArchiveLineLength,
//   are skipped.
//
// GUI thread only.

#include "Foundation/SystemLogEntry.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TBaseSystemLogViewerForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseSystemLogViewerForm, TBaseInstanceForm)

public:
    // The row colour of search matches ($0FC4F1 in BGR order).
    static constexpr unsigned cMatchColor = 0xF1C40F;

    TBaseSystemLogViewerForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSystemLogViewerForm() override;

    void AddEntries(const TSystemLogEntryArray& iEntries);
    void AddEntry(const TSystemLogEntry& iEntry) { AddEntries({iEntry}); }

    // The search field's words, lower case, empty ones dropped.
    static QStringList SearchWords(const QString& iText);
    // True when iWords is not empty and the entry's text form holds each.
    static bool EntryMatches(const TSystemLogEntry& iEntry, const QStringList& iWords);

    QTreeWidget* Tree() const { return fTree; }
    QLineEdit* SearchEdit() const { return fSearchEdit; }
    QWidget* SearchPanel() const { return fSearchPanel; }
    QMenu* FilterMenu() const { return fFilterMenu; }
    int RowCount() const { return int(fEntries.size()); }
    const TSystemLogEntry& Entry(int iRow) const { return fEntries.at(size_t(iRow)).Entry; }
    bool RowMatches(int iRow) const { return fEntries.at(size_t(iRow)).Match; }
    bool RowHidden(int iRow) const;
    qint64 LastSeqNo() const { return fLastSeqNo; }

    TLogCategories FilterCategories() const { return fFilterCategories; }
    // Adds or removes a category and shows or hides the rows of it.
    void SetCategoryFiltered(TLogCategory iCategory, bool iShown);
    // "Search...": shows the panel and focuses the field, or hides it and
    // clears the text.
    void ToggleSearch();
    // Enter in the search field: the next matching row after the focused
    // one (wrapping), or the first one.
    void SearchNext();
    // The text forms of the selected rows, one a line.
    QString SelectedText() const;
    void CopySelection() const;

protected:
    // Drops rows from the top while their number is below iFirstSeqNo.
    void RemoveEntriesBefore(qint64 iFirstSeqNo);
    bool eventFilter(QObject* iObject, QEvent* iEvent) override;

private:
    struct TRow
    {
        TSystemLogEntry Entry;
        bool Match = false;
    };

    void SearchTextChanged();
    void ApplyMatch(QTreeWidgetItem* iItem, bool iMatch);
    void ApplyFilter();
    void OpenArchive();
    void ShowMessage(QTreeWidgetItem* iItem);

    QToolBar* fToolBar = nullptr;
    QTreeWidget* fTree = nullptr;
    QWidget* fSearchPanel = nullptr;
    QLineEdit* fSearchEdit = nullptr;
    QMenu* fFilterMenu = nullptr;
    std::deque<TRow> fEntries;
    QStringList fWords;
    qint64 fLastSeqNo = -1;
    TLogCategories fFilterCategories{lcInfo, lcError, lcWarning, lcStatus, lcPlaylist, lcUnknown};
};

class TLiveSystemLogViewerForm : public TBaseSystemLogViewerForm
{
    KV_CLASS(TLiveSystemLogViewerForm, TBaseSystemLogViewerForm)

public:
    static constexpr int cPurgeInterval = 10000;

    TLiveSystemLogViewerForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TLiveSystemLogViewerForm() override;

    // Drops the rows the system log no longer keeps (the 10 s timer).
    void PurgeDroppedEntries();
    QTimer* PurgeTimer() const { return fPurgeTimer; }

    // The start-up question's text: "%d error(s) occured during
    // initialization:", an empty line and the first messages (five and
    // "+N more" beyond six). oCount: the number of errors.
    static QString StartupErrorsText(const TSystemLogEntryArray& iEntries, int& oCount);
    // Shows the errors of iInstance's log, if any; on "Show System Log" and
    // with iShowViewer a live viewer is shown modally. True when the user
    // asked for the log.
    static bool CheckStartupErrors(IInstanceData* iInstance, bool iShowViewer);
    // The dialog CheckStartupErrors shows (tests replace it): the button's
    // index, 1 for "Show System Log".
    static std::function<int(const QString& iTitle, const QString& iText, const QStringList& iButtons)>&
    StartupDialog();

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    QTimer* fPurgeTimer = nullptr;
};

class TArchiveSystemLogViewerForm : public TBaseSystemLogViewerForm
{
    KV_CLASS(TArchiveSystemLogViewerForm, TBaseSystemLogViewerForm)

public:
    // Longer lines are skipped; so are lines beyond cMaxArchiveLines.
    static constexpr qint64 cMaxArchiveLineLength = 1024 * 1024;
    static constexpr int cMaxArchiveLines = 1000000;

    TArchiveSystemLogViewerForm(QWidget* iOwner, const QString& iFilename, IInterface* iContext,
                                IInstanceData* iInstance);

    // The entries of a daily log file; raises EFOpenError when it cannot be read.
    static TSystemLogEntryArray ReadArchive(const QString& iFilename);
};
