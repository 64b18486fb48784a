/*
 * Builds a search pane over a results tree and turns what the user enters into a query run on the
 * connected databases. Both constructors go through FormCreate, which lays out the widgets, reads
 * the settings and joins predefined terms and history into one completion list. QuickSearch makes
 * a query from the field, checks its length, records the term and calls Search; the advanced
 * window hands its own query to Search directly. Search empties the pane's playlist and appends
 * the hits of one database after another. The history stays in memory until the destructor writes
 * it back.
 */
#include "DB/GUI/Forms/Browsers/DatabaseSearchBrowserForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DatabaseIntf.h"
#include "DB/GUI/Forms/AdvancedDatabaseSearchForm.h"
#include "DB/GUI/Forms/Browsers/HistoryEnumString.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TDatabaseSearchBrowserForm", iText); }

const QString cGUI = QStringLiteral("gui");
const QString cPreferences = QStringLiteral("preferences");
const QString cSearchHistory = QStringLiteral("SearchHistory");

std::function<void(const QString&)> DefaultMessageHandler()
{
    return [](const QString& iMessage) { QMessageBox::information(nullptr, QStringLiteral("Kestrova"), iMessage); };
}

std::function<void(const QString&)>& MessageHandler()
{
    static std::function<void(const QString&)> handler = DefaultMessageHandler();
    return handler;
}

// Item0, Item1, ... up to the first missing or empty value.
QStringList ReadItems(IConfiguration* iConfig, const QString& iCategory, const QString& iSection, int iMax)
{
    // With iMax 20 the keys asked for are Item0 to Item19. If Item0 and Item2 are set but Item1 is
    // not, only Item0 is returned, so whoever writes a section must number it without holes.
    QStringList items;
    for (int index = 0; index < iMax; ++index) {
        const QString value = iConfig->ReadString(iCategory, iSection, QStringLiteral("Item%1").arg(index), QString());
        if (value.isEmpty())
            break;
        items.append(value);
    }
    return items;
}

} // namespace

KV_DEFINE_CLASS(TDatabaseSearchBrowserForm, [](TClassInfoBuilder<TDatabaseSearchBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DatabaseSearchBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Database Search")));
    b.Attribute(BrowserPaneAttribute(DefaultPaneConstructors<TDatabaseSearchBrowserForm>()));
})

TDatabaseSearchBrowserForm::TDatabaseSearchBrowserForm(QWidget* iOwner, const QString& iCustomCaption,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TDatabaseSearchBrowserForm::TDatabaseSearchBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iXML, iContext, iInstance)
{
    FormCreate();
}

TDatabaseSearchBrowserForm::~TDatabaseSearchBrowserForm()
{
    // An exception leaving a destructor would end the program, so a failed write is caught here.
    // The base class is still whole at this point, and WriteHistory needs its Instance() and
    // Options().
    try {
        WriteHistory();
    } catch (const Exception&) {
        // A configuration that cannot be written loses the history only.
    }
    if (fAutoComplete)
        edSearch->setCompleter(nullptr);
}

void TDatabaseSearchBrowserForm::SetMessageHandler(std::function<void(const QString&)> iHandler)
{
    // An empty function brings the default message box back, so callers can use MessageHandler()
    // without checking it.
    MessageHandler() = iHandler ? std::move(iHandler) : DefaultMessageHandler();
}

// The order counts: the search field must exist before a completer is attached to it, ReadSettings
// must fill the lists before they are joined, and the source object must be made before
// BuildAutoCompleteStrings calls Assign on it.
void TDatabaseSearchBrowserForm::FormCreate()
{
    gbSearch = new QGroupBox(Tr("Search"), this);
    auto* groupLayout = new QVBoxLayout(gbSearch);
    cbDatabase = new QComboBox(gbSearch);
    cbDatabase->setObjectName(QStringLiteral("cbDatabase"));
    auto* row = new QHBoxLayout();
    edSearch = new QLineEdit(gbSearch);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(Tr("Search..."));
    fSearchMenu = new QMenu(this);
    fAdvancedSearchAction = fSearchMenu->addAction(Tr("Advanced Search..."));
    connect(fAdvancedSearchAction, &QAction::triggered, this, [this] { ShowAdvancedSearch(); });
    QAction* menuAction = edSearch->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    connect(menuAction, &QAction::triggered, this,
            [this] { fSearchMenu->popup(edSearch->mapToGlobal(QPoint(0, edSearch->height()))); });
    fClearAction = edSearch->addAction(QIcon::fromTheme(QStringLiteral("edit-clear")), QLineEdit::TrailingPosition);
    fClearAction->setToolTip(Tr("delete"));
    fClearAction->setVisible(false);
    connect(fClearAction, &QAction::triggered, edSearch, &QLineEdit::clear);
    connect(edSearch, &QLineEdit::textChanged, this, [this](const QString& iText) { fClearAction->setVisible(!iText.isEmpty()); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { QuickSearch(); });
    btnGo = new QPushButton(Tr("Go"), gbSearch);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    connect(btnGo, &QPushButton::clicked, this, [this] { QuickSearch(); });
    row->addWidget(edSearch, 1);
    row->addWidget(btnGo);
    groupLayout->addWidget(cbDatabase);
    groupLayout->addLayout(row);
    TreePanel()->addWidget(gbSearch);

    CreateTree(NewPlaylist().Get());
    TTextPlaylistTreeView* tree = TreeView();
    tree->setColumnHidden(0, true);
    tree->setColumnHidden(1, true);
    tree->header()->resizeSection(0, 30);
    if (tree->header()->count() > 4) {
        tree->header()->setSectionResizeMode(4, QHeaderView::Stretch);
        tree->sortByColumn(4, Qt::AscendingOrder);
    }

    // Entry 0 stands for all databases, so the database at list position n sits at n + 1 in the
    // box, and Search subtracts that 1 again. Entries must therefore stay in list order.
    cbDatabase->addItem(Tr("(All databases)"));
    if (IDatabaseList* list = Instance() ? Instance()->GetDatabases() : nullptr)
        for (int index = 0; index < list->GetCount(); ++index)
            cbDatabase->addItem(list->GetItem(index)->GetCaption());
    cbDatabase->setCurrentIndex(0);
    cbDatabase->setVisible(cbDatabase->count() > 1);

    ReadSettings();
    fAutoCompleteSourceObject = MakeRef<THistoryEnumString>();
    BuildAutoCompleteStrings();
}

void TDatabaseSearchBrowserForm::ReadSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Held between 0 and 256: a stored -5 becomes 0, which lets a term of any length through, and
    // 1000 becomes 256.
    fMinChars = qBound(0, config->ReadInteger(cGUI, QStringLiteral("DatabaseSearch"), QStringLiteral("MinChars"), 0),
                       cMaxSearchHistoryLength);
    fLimit = qMax(0, config->ReadInteger(cGUI, QStringLiteral("DatabaseSearch"), QStringLiteral("Limit"), 0));
    fSearchTerms = ReadItems(config, cGUI, QStringLiteral("SearchTerms"), 10000);
    fExpandedSearchTerms.clear();
    for (const QString& term : std::as_const(fSearchTerms))
        fExpandedSearchTerms.append(ExpandVariables(Instance(), term));
    fHistory.clear();
    if (Options().Contains(boSearchHistory))
        for (const QString& entry : ReadItems(config, cPreferences, cSearchHistory, cMaxSearchHistoryCount))
            fHistory.append(entry.left(cMaxSearchHistoryLength));
}

void TDatabaseSearchBrowserForm::BuildAutoCompleteStrings()
{
    fAutoCompleteStrings = fExpandedSearchTerms;
    if (Options().Contains(boSearchHistory))
        fAutoCompleteStrings.append(fHistory);
    fAutoCompleteSourceObject->Assign(&fAutoCompleteStrings);
    // The completer is made at the first call that finds the option on. Later calls find the model
    // and only replace its strings.
    if (fAutoCompleteModel)
        fAutoCompleteModel->setStringList(fAutoCompleteSourceObject->Strings());
    else if (Options().Contains(boSearchAutoComplete))
        AttachAutoComplete();
}

void TDatabaseSearchBrowserForm::AttachAutoComplete()
{
    // One completer for the pane's life; a new list only changes its model.
    fAutoCompleteModel = new QStringListModel(fAutoCompleteSourceObject->Strings(), this);
    fAutoComplete = new QCompleter(fAutoCompleteModel, this);
    fAutoComplete->setCaseSensitivity(Qt::CaseInsensitive);
    fAutoComplete->setCompletionMode(QCompleter::InlineCompletion);
    edSearch->setCompleter(fAutoComplete);
}

void TDatabaseSearchBrowserForm::AddToHistory(const QString& iText)
{
    // Cut before comparing, because entries are stored cut. Otherwise a term of 300 characters
    // would not match its stored 256 characters and would be added again at each search.
    const QString entry = iText.left(cMaxSearchHistoryLength);
    // A known term keeps its old place and does not move to the end. The comparison respects case,
    // so "Jazz" and "jazz" are two entries.
    if (fExpandedSearchTerms.contains(entry) || fHistory.contains(entry))
        return;
    // The oldest entry is at the front. With 20 held, one goes and the new one makes 20 again.
    while (fHistory.size() >= cMaxSearchHistoryCount)
        fHistory.removeFirst();
    fHistory.append(entry);
    BuildAutoCompleteStrings();
}

void TDatabaseSearchBrowserForm::WriteHistory()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Erased before writing because ReadItems runs on to the first gap: if five entries were
    // stored and three are written now, Item3 and Item4 would otherwise come back. With the option
    // off, the section is left erased.
    config->EraseSection(cPreferences, cSearchHistory);
    if (!Options().Contains(boSearchHistory))
        return;
    // Keeps the newest entries: a list of 23 starts at index 3, while a list of 5 gives max(0,
    // -15) and starts at 0.
    const QStringList kept = fHistory.mid(qMax(0, int(fHistory.size()) - cMaxSearchHistoryCount));
    for (int index = 0; index < kept.size(); ++index)
        config->WriteString(cPreferences, cSearchHistory, QStringLiteral("Item%1").arg(index),
                            kept[index].left(cMaxSearchHistoryLength));
}

void TDatabaseSearchBrowserForm::QuickSearch()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        return;
    const TRef<IItemSearchQuery> query = factory->CreateItemSearchQuery(edSearch->text());
    query->SetLimit(fLimit);
    // The length counted is that of the query's term, not of the raw field text. With a minimum of
    // 3, the term "ab" brings the message, and history and results stay as they are.
    if (query->GetTerm().size() < fMinChars) {
        MessageHandler()(Tr("Please enter at least %1 characters.").arg(fMinChars));
        return;
    }
    if (Options().Contains(boSearchHistory))
        AddToHistory(query->GetTerm());
    Search(query.Get());
    edSearch->selectAll();
    if (edSearch->isVisible())
        edSearch->setFocus();
}

void TDatabaseSearchBrowserForm::Search(IItemSearchQuery* iQuery)
{
    IPlaylist* results = Playlist();
    // Cleared ahead of the checks, so a null query or a missing list leaves an empty result and
    // not the previous one.
    results->Clear();
    IDatabaseList* list = Instance() ? Instance()->GetDatabases() : nullptr;
    if (!list || !iQuery)
        return;
    // Box entry 0 gives -1, which skips no database; box entry 2 gives 1, so only list position 1
    // is searched.
    const int chosen = cbDatabase->currentIndex() - 1;
    for (int index = 0; index < list->GetCount(); ++index) {
        if (chosen >= 0 && chosen != index)
            continue;
        const TRef<IDatabase> database = list->GetItem(index);
        // Databases on their way in or out are left out without a word.
        if (!database || database->GetState() != dsConnected)
            continue;
        // Caught inside the loop, so a database that fails is reported by its caption, the hits
        // already appended stay, and the next database is still searched.
        try {
            const TRef<IPlaylist> found = database->SearchItemsEx(iQuery);
            if (found)
                results->Append(found.Get(), false);
        } catch (const Exception& e) {
            MessageHandler()(Tr("Error searching %1: %2").arg(database->GetCaption(), e.Message()));
        }
    }
}

void TDatabaseSearchBrowserForm::ShowAdvancedSearch()
{
    // Made at first use and then kept, so later calls bring the same window forward.
    if (!fAdvancedSearchForm) {
        fAdvancedSearchForm = new TAdvancedDatabaseSearchForm(this, Context(), Instance());
        // Only Search runs here; the minimum length, fLimit and the history are applied in
        // QuickSearch alone.
        fAdvancedSearchForm->OnSearch = [this](TAdvancedDatabaseSearchForm* iForm) {
            const TRef<IItemSearchQuery> query = iForm->GetSearchQuery();
            Search(query.Get());
        };
    }
    fAdvancedSearchForm->show();
    fAdvancedSearchForm->raise();
}
