#pragma once

// TDatabaseSearchBrowserForm ("DatabaseSearchBrowser", "Database Search"):
// a quick text search over one or all connected databases, with the
// predefined search terms (category "gui", section "SearchTerms"), the
// search history (category "preferences", section "SearchHistory", kept
// with the browser option "Keep search history") and completion from both
// (with "Enable autocompletion for search history"), and the advanced
// search window of the database GUI.
//
// The search text reaches a database only inside the search query, which
// the database hands to its store as a parameter. History entries are cut
// to cMaxSearchHistoryLength characters and the history holds at most
// cMaxSearchHistoryCount entries, read or written.
//
// GUI thread only.

#include "GUI/Browsers/BasePlaylistBrowserForm.h"

#include <QStringList>

#include <functional>

class IItemSearchQuery;
class QAction;
class QComboBox;
class QCompleter;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStringListModel;
class TAdvancedDatabaseSearchForm;
class THistoryEnumString;

inline constexpr int cMaxSearchHistoryCount = 20;
inline constexpr int cMaxSearchHistoryLength = 256;

class TDatabaseSearchBrowserForm : public TBasePlaylistBrowserForm
{
    KV_CLASS(TDatabaseSearchBrowserForm, TBasePlaylistBrowserForm)

public:
    TDatabaseSearchBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                               IInstanceData* iInstance);
    TDatabaseSearchBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    // Writes the history back.
    ~TDatabaseSearchBrowserForm() override;

    TBrowserImage GetImage() const override { return biSearch; }
    QString ColumnConfigSection() const override { return QStringLiteral("DatabaseSearchBrowser"); }

    // The quick search of the field's text.
    void QuickSearch();
    // Runs iQuery over the databases the box selects.
    void Search(IItemSearchQuery* iQuery);
    void ShowAdvancedSearch();

    const QStringList& History() const { return fHistory; }
    const QStringList& ExpandedSearchTerms() const { return fExpandedSearchTerms; }
    const QStringList& AutoCompleteStrings() const { return fAutoCompleteStrings; }
    THistoryEnumString* AutoCompleteSource() const { return fAutoCompleteSourceObject.Get(); }
    QCompleter* AutoComplete() const { return fAutoComplete; }
    int MinChars() const { return fMinChars; }
    QLineEdit* SearchField() const { return edSearch; }
    QComboBox* DatabaseBox() const { return cbDatabase; }
    QPushButton* GoButton() const { return btnGo; }
    QAction* ClearAction() const { return fClearAction; }
    QAction* AdvancedSearchAction() const { return fAdvancedSearchAction; }
    TAdvancedDatabaseSearchForm* AdvancedSearchForm() const { return fAdvancedSearchForm; }

    // How the pane's message boxes are shown (tests replace it).
    static void SetMessageHandler(std::function<void(const QString& iMessage)> iHandler);

private:
    void FormCreate();
    void ReadSettings();
    void BuildAutoCompleteStrings();
    void AttachAutoComplete();
    void AddToHistory(const QString& iText);
    void WriteHistory();

    int fMinChars = 0;
    int fLimit = 0;
    QStringList fSearchTerms;
    QStringList fExpandedSearchTerms;
    QStringList fHistory;
    QStringList fAutoCompleteStrings;
    QCompleter* fAutoComplete = nullptr;
    QStringListModel* fAutoCompleteModel = nullptr;
    TRef<THistoryEnumString> fAutoCompleteSourceObject;
    TAdvancedDatabaseSearchForm* fAdvancedSearchForm = nullptr;
    QGroupBox* gbSearch = nullptr;
    QComboBox* cbDatabase = nullptr;
    QLineEdit* edSearch = nullptr;
    QPushButton* btnGo = nullptr;
    QMenu* fSearchMenu = nullptr;
    QAction* fAdvancedSearchAction = nullptr;
    QAction* fClearAction = nullptr;
};
