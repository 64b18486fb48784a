/*
 * Shows log entries in a tree, fed either by a running instance's log or by an archived file.
 * Entries come in through AddEntries, which builds a tree item and an fEntries record for each;
 * search, filter, copy and the message box then look the entry up by row number. Row n of the tree
 * and element n of fEntries must therefore stay the same entry, so rows are only appended at the
 * end or dropped from the top, and the tree must not be sorted. The live form adds announced
 * entries and purges old ones on a timer, while the archive form fills itself once in its
 * constructor. Matching and filtering are separate states: a hidden row keeps its match flag.
 */
#include "GUI/Windows/SystemLogViewerForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/JsonText.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LogEntryFormats.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/Controls/VTHeaderPopupMenu.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/SVGCache.h"
#include "logging/SystemLogIntf.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
const QString cSection = QStringLiteral("SystemLog");

// The order has to agree with the header labels set in the constructor, and ApplyMatch counts on
// there being four columns.
enum TColumn { colTime, colCategory, colMessage, colData };

// The image name is the category's enum key in lower case, so renaming a key also changes which
// image is looked up. Both a missing and a null image give an empty icon, which leaves the row or
// menu item with text only.
QIcon CategoryIcon(TLogCategory iCategory)
{
    const QString name = TEnum<TLogCategory>::ToKey(iCategory).toLower();
    // Without its image a category shows none.
    if (!TSVGCache::Instance().Contains(QStringLiteral("systemlog"), name))
        return {};
    const QImage image = TSVGCache::Instance().GetImage(QStringLiteral("systemlog"), name, false, 16);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

// ---- TBaseSystemLogViewerForm ----

KV_DEFINE_CLASS(TBaseSystemLogViewerForm, [](TClassInfoBuilder<TBaseSystemLogViewerForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("SystemLog")));
})

TBaseSystemLogViewerForm::TBaseSystemLogViewerForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("System Log"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fToolBar = new QToolBar(this);
    fToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(fToolBar);

    fFilterMenu = new QMenu(this);
    // Casting the loop index to a category relies on the enum values running from 0 without gaps.
    // The index is also kept as the action's data, from which the aboutToShow handler gets the
    // category back.
    for (int c = 0; c < EnumTypeInfo<TLogCategory>().Count(); ++c) {
        const auto category = static_cast<TLogCategory>(c);
        QAction* item = fFilterMenu->addAction(CategoryIcon(category), TEnum<TLogCategory>::ToCaption(category));
        item->setCheckable(true);
        item->setData(c);
        // The triggered signal comes only from the user's choice, not from setChecked, so
        // refreshing the check marks before the menu opens does not run SetCategoryFiltered.
        connect(item, &QAction::triggered, this,
                [this, category](bool iChecked) { SetCategoryFiltered(category, iChecked); });
    }
    // The marks are set anew on each opening because SetCategoryFiltered is public and can change
    // the set without touching the menu.
    connect(fFilterMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : fFilterMenu->actions())
            item->setChecked(fFilterCategories.Contains(static_cast<TLogCategory>(item->data().toInt())));
    });
    auto* filter = new QToolButton(fToolBar);
    filter->setText(Translated("Filter"));
    filter->setMenu(fFilterMenu);
    filter->setPopupMode(QToolButton::InstantPopup);
    fToolBar->addWidget(filter);
    QAction* search = fToolBar->addAction(Translated("Search..."));
    search->setShortcut(QKeySequence::Find);
    connect(search, &QAction::triggered, this, &TBaseSystemLogViewerForm::ToggleSearch);
    QAction* open = fToolBar->addAction(Translated("Open..."));
    open->setToolTip(Translated("Open Archived Log"));
    connect(open, &QAction::triggered, this, &TBaseSystemLogViewerForm::OpenArchive);

    fTree = new QTreeWidget(this);
    fTree->setRootIsDecorated(false);
    fTree->setUniformRowHeights(true);
    fTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    fTree->setHeaderLabels({Translated("Time"), Translated("Category"), Translated("Message"), Translated("Data")});
    fTree->setColumnWidth(colTime, 150);
    fTree->setColumnWidth(colCategory, 90);
    fTree->setColumnWidth(colMessage, 420);
    fTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(Translated("Copy"), fTree);
    copy->setShortcut(QKeySequence::Copy);
    // Limited to the tree itself, so that the copy shortcut pressed in the search field still
    // copies the field's own text.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TBaseSystemLogViewerForm::CopySelection);
    fTree->addAction(copy);
    connect(fTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* iItem) { ShowMessage(iItem); });
    layout->addWidget(fTree, 1);
    AttachHeaderPopupMenu(fTree);

    fSearchPanel = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(fSearchPanel);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    fSearchEdit = new QLineEdit(fSearchPanel);
    fSearchEdit->setPlaceholderText(Translated("Search..."));
    // Lets eventFilter see Enter and Escape before the field handles them.
    fSearchEdit->installEventFilter(this);
    searchLayout->addWidget(fSearchEdit);
    fSearchPanel->hide();
    layout->addWidget(fSearchPanel);
    connect(fSearchEdit, &QLineEdit::textChanged, this, &TBaseSystemLogViewerForm::SearchTextChanged);
    resize(900, 520);

    // Comes after the default widths are set, so that stored column settings replace them. Without
    // an instance or its configuration the defaults stay.
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr)
        LoadTreeColumns(*config, cPreferences, cSection, *fTree->header(), QString());
}

// Saves the column layout. The tree is a child widget and is deleted later, by the QWidget
// destructor, so its header can still be read here. No exception may leave a destructor, as that
// would end the program.
TBaseSystemLogViewerForm::~TBaseSystemLogViewerForm()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    try {
        SaveTreeColumns(*config, cPreferences, cSection, *fTree->header(), QString());
    } catch (const Exception&) {
        // A window that goes cannot report; its columns stay as they were.
    }
}

// Splits at spaces only, so a tab stays part of a word. For example, "  Disk  FULL " gives "disk"
// and "full", and a field of blanks gives an empty list.
QStringList TBaseSystemLogViewerForm::SearchWords(const QString& iText)
{
    return iText.toLower().split(u' ', Qt::SkipEmptyParts);
}

// Expects the words in lower case, as SearchWords returns them, because only the entry's text is
// lowered here. Words match as substrings: "err" is found in "Error". An empty list matches
// nothing, so an empty search field highlights no row instead of all of them.
bool TBaseSystemLogViewerForm::EntryMatches(const TSystemLogEntry& iEntry, const QStringList& iWords)
{
    if (iWords.isEmpty())
        return false;
    const QString text = LogEntryToText(iEntry).toLower();
    for (const QString& word : iWords)
        if (!text.contains(word))
            return false;
    return true;
}

bool TBaseSystemLogViewerForm::RowHidden(int iRow) const { return fTree->topLevelItem(iRow)->isHidden(); }

void TBaseSystemLogViewerForm::ApplyMatch(QTreeWidgetItem* iItem, bool iMatch)
{
    // An empty brush removes the item's own background and brings back the normal look of the row.
    const QBrush brush = iMatch ? QBrush(QColor(0x0F, 0xC4, 0xF1)) : QBrush();
    for (int column = 0; column < 4; ++column)
        iItem->setBackground(column, brush);
}

// Appends the entries in the order given, which should be by ascending SeqNo, since
// RemoveEntriesBefore stops at the first row it keeps and fLastSeqNo takes the number of the last
// entry added. An empty array changes nothing.
void TBaseSystemLogViewerForm::AddEntries(const TSystemLogEntryArray& iEntries)
{
    if (iEntries.isEmpty())
        return;
    fWords = SearchWords(fSearchEdit->text());
    QScrollBar* bar = fTree->verticalScrollBar();
    // Must be read before the rows are added, as they raise the maximum. The view then follows new
    // entries only if the user was already at the end, and someone reading older rows is not moved
    // away.
    const bool atEnd = bar->value() >= bar->maximum();
    QList<QTreeWidgetItem*> items;
    items.reserve(iEntries.size());
    for (const TSystemLogEntry& entry : iEntries) {
        auto* item = new QTreeWidgetItem;
        item->setText(colTime, FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, entry.Timestamp));
        item->setText(colCategory, TEnum<TLogCategory>::ToCaption(entry.LogLevel));
        // One line in the cell; the whole text shows on double click.
        QString message = entry.LogMessage;
        // Works on a copy, so fEntries keeps the line breaks for ShowMessage. Each character is
        // replaced by itself: "a\r\nb" becomes "a", two spaces, "b".
        item->setText(colMessage, message.replace(u'\n', u' ').replace(u'\r', u' '));
        if (entry.Data)
            item->setText(colData, entry.Data->AsJSon(false, false));
        item->setIcon(colTime, CategoryIcon(entry.LogLevel));
        const bool match = EntryMatches(entry, fWords);
        ApplyMatch(item, match);
        fEntries.push_back({entry, match});
        items.append(item);
        fLastSeqNo = entry.SeqNo;
    }
    // Adding all items in one call spares the tree an update for each row. From here on the tree
    // owns them.
    fTree->addTopLevelItems(items);
    // Hidden only once in the tree (a free item cannot be hidden).
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setHidden(!fFilterCategories.Contains(iEntries[i].LogLevel));
    if (atEnd)
        fTree->scrollToBottom();
}

// Counts the leading rows with too low a number, then removes them from both the tree and
// fEntries. With rows numbered 3, 4, 5, 6 and iFirstSeqNo 5, count is 2 and rows 5 and 6 move up
// to 0 and 1. fLastSeqNo is left alone, so a dropped entry that is announced late is not added
// again.
void TBaseSystemLogViewerForm::RemoveEntriesBefore(qint64 iFirstSeqNo)
{
    int count = 0;
    while (size_t(count) < fEntries.size() && fEntries.at(size_t(count)).Entry.SeqNo < iFirstSeqNo)
        ++count;
    if (count == 0)
        return;
    fTree->setUpdatesEnabled(false);
    // An item taken out of the tree belongs to the caller, hence the delete. The index stays 0
    // because the next row moves up each time.
    for (int i = 0; i < count; ++i)
        delete fTree->takeTopLevelItem(0);
    fEntries.erase(fEntries.begin(), fEntries.begin() + count);
    fTree->setUpdatesEnabled(true);
}

// Tests every entry again but repaints only the rows whose result changed, which keeps typing
// quick in a long log.
void TBaseSystemLogViewerForm::SearchTextChanged()
{
    fWords = SearchWords(fSearchEdit->text());
    for (size_t row = 0; row < fEntries.size(); ++row) {
        const bool match = EntryMatches(fEntries[row].Entry, fWords);
        if (match != fEntries[row].Match) {
            fEntries[row].Match = match;
            ApplyMatch(fTree->topLevelItem(int(row)), match);
        }
    }
}

// fFilterCategories holds the categories that are shown, not those left out, so iShown adds to the
// set.
void TBaseSystemLogViewerForm::SetCategoryFiltered(TLogCategory iCategory, bool iShown)
{
    if (iShown)
        fFilterCategories.Include(iCategory);
    else
        fFilterCategories.Exclude(iCategory);
    ApplyFilter();
}

void TBaseSystemLogViewerForm::ApplyFilter()
{
    for (size_t row = 0; row < fEntries.size(); ++row)
        fTree->topLevelItem(int(row))->setHidden(!fFilterCategories.Contains(fEntries[row].Entry.LogLevel));
}

void TBaseSystemLogViewerForm::ToggleSearch()
{
    // Asks for isHidden and not for visibility, so the answer is right even while the window
    // itself is not on screen.
    if (fSearchPanel->isHidden()) {
        fSearchPanel->show();
        fSearchEdit->setFocus();
        return;
    }
    fSearchPanel->hide();
    // Clearing the text emits textChanged, and SearchTextChanged then removes the highlights.
    fSearchEdit->clear();
}

// Walks the rows once, starting after the current one and wrapping at the end. With 5 rows and row
// 3 current it tries 4, 0, 1, 2 and stops on reaching 3 again; with no current row it tries 0 to
// 4. If nothing else matches, the current row stays as it is.
void TBaseSystemLogViewerForm::SearchNext()
{
    const int count = RowCount();
    if (count == 0)
        return;
    QTreeWidgetItem* focused = fTree->currentItem();
    const int start = focused ? fTree->indexOfTopLevelItem(focused) : -1;
    for (int step = 1; step <= count; ++step) {
        const int row = start < 0 ? step - 1 : (start + step) % count;
        if (start >= 0 && row == start)
            break;
        QTreeWidgetItem* item = fTree->topLevelItem(row);
        // Rows the filter hides are not gone to.
        if (!fEntries[size_t(row)].Match || item->isHidden())
            continue;
        fTree->setCurrentItem(item);
        fTree->scrollToItem(item);
        return;
    }
}

// Goes through the rows from top to bottom, so the text is in log order whatever order the rows
// were selected in.
QString TBaseSystemLogViewerForm::SelectedText() const
{
    QStringList lines;
    for (size_t row = 0; row < fEntries.size(); ++row)
        if (fTree->topLevelItem(int(row))->isSelected())
            lines.append(LogEntryToText(fEntries[row].Entry));
    return lines.join(u'\n');
}

void TBaseSystemLogViewerForm::CopySelection() const
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(SelectedText());
}

void TBaseSystemLogViewerForm::ShowMessage(QTreeWidgetItem* iItem)
{
    const int row = fTree->indexOfTopLevelItem(iItem);
    if (row < 0)
        return;
    // The box gets its own copy of the text before exec, whose event loop may let the purge timer
    // delete this very row.
    QMessageBox box(QMessageBox::Information, windowTitle(), fEntries[size_t(row)].Entry.LogMessage,
                    QMessageBox::Ok, this);
    // Keeps markup in a log message from being rendered; it shows as it was logged.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TBaseSystemLogViewerForm::OpenArchive()
{
    ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr;
    const QString file = QFileDialog::getOpenFileName(this, Translated("Open Archived Log"),
                                                      log ? log->GetEffectiveFileLogFolder() : QString(),
                                                      Translated("Log files (*.log);;All files (*)"));
    if (file.isEmpty())
        return;
    try {
        // The viewer has no owner and deletes itself on closing. Its constructor reads the file,
        // so a file that cannot be opened raises before any window is shown and ends up in the
        // handler below.
        auto* viewer = new TArchiveSystemLogViewerForm(nullptr, file, Context(), Instance());
        viewer->show();
    } catch (const Exception& e) {
        ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
    }
}

// Returning true uses up the key, so Enter and Escape reach neither the field nor the form around
// it. The first Escape clears the text, and a second one hides the panel.
bool TBaseSystemLogViewerForm::eventFilter(QObject* iObject, QEvent* iEvent)
{
    if (iObject != fSearchEdit || iEvent->type() != QEvent::KeyPress)
        return TBaseInstanceForm::eventFilter(iObject, iEvent);
    const auto* key = static_cast<QKeyEvent*>(iEvent);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        SearchNext();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        if (!fSearchEdit->text().isEmpty())
            fSearchEdit->clear();
        else
            fSearchPanel->hide();
        return true;
    }
    return TBaseInstanceForm::eventFilter(iObject, iEvent);
}

// ---- TLiveSystemLogViewerForm ----

KV_DEFINE_CLASS(TLiveSystemLogViewerForm, [](TClassInfoBuilder<TLiveSystemLogViewerForm>&) {})

TLiveSystemLogViewerForm::TLiveSystemLogViewerForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseSystemLogViewerForm(iOwner, iContext, iInstance)
{
    setWindowFlags(Qt::Window);
    // Closing this window, even as the last one open, does not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(Translated("System Log - %1").arg(iInstance ? iInstance->GetInstanceName() : QString()));
    ISystemLog* log = iInstance ? iInstance->GetSystemLog() : nullptr;
    // Observe first, then read: an entry logged in between is announced and
    // read, and the announcement is skipped by its number.
    if (log && MessageQueue())
        MessageQueue()->BeginObserve(log);
    if (log)
        AddEntries(log->GetEntries(0));
    fPurgeTimer = new QTimer(this);
    fPurgeTimer->setInterval(cPurgeInterval);
    connect(fPurgeTimer, &QTimer::timeout, this, &TLiveSystemLogViewerForm::PurgeDroppedEntries);
    fPurgeTimer->start();
}

TLiveSystemLogViewerForm::~TLiveSystemLogViewerForm()
{
    if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr; log && MessageQueue())
        MessageQueue()->EndObserve(log);
}

// An announced entry is added only if its number is above the last one taken in, which drops those
// the constructor has already read. Messages of another type, or without a log entry as their
// data, are ignored after the base class has had them.
void TLiveSystemLogViewerForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseSystemLogViewerForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_SYSTEMLOG_LOG)
        return;
    const TRef<IDataWrapper<TSystemLogEntry>> wrapper = Query<IDataWrapper<TSystemLogEntry>>(iMessage.ExtData.Get());
    if (!wrapper)
        return;
    const TSystemLogEntry entry = wrapper->GetData();
    if (entry.SeqNo > LastSeqNo())
        AddEntry(entry);
}

void TLiveSystemLogViewerForm::PurgeDroppedEntries()
{
    if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
        RemoveEntriesBefore(log->GetFirstSeqNo());
}

// Counts all errors but keeps at most six messages. Six errors are listed in full; with seven, the
// list is cut to five and "+2 more" follows, so there are never more than six lines.
QString TLiveSystemLogViewerForm::StartupErrorsText(const TSystemLogEntryArray& iEntries, int& oCount)
{
    oCount = 0;
    QStringList lines;
    for (const TSystemLogEntry& entry : iEntries) {
        if (entry.LogLevel != lcError)
            continue;
        if (++oCount <= 6)
            lines.append(entry.LogMessage);
    }
    if (oCount > 6) {
        lines = lines.mid(0, 5);
        lines.append(Translated("+%1 more").arg(oCount - 5));
    }
    return Translated("%1 error(s) occured during initialization:").arg(oCount) + QStringLiteral("\n\n") +
           lines.join(u'\n');
}

// Returns a reference to one function shared by the whole program, so assigning to it replaces the
// dialog for all later calls.
std::function<int(const QString&, const QString&, const QStringList&)>& TLiveSystemLogViewerForm::StartupDialog()
{
    static std::function<int(const QString&, const QString&, const QStringList&)> dialog =
        [](const QString& iTitle, const QString& iText, const QStringList& iButtons) {
            return ShowTaskDialog(iTitle, iText, iButtons, tdiError, 0);
        };
    return dialog;
}

bool TLiveSystemLogViewerForm::CheckStartupErrors(IInstanceData* iInstance, bool iShowViewer)
{
    ISystemLog* log = iInstance ? iInstance->GetSystemLog() : nullptr;
    if (!log)
        return false;
    int count = 0;
    const QString text = StartupErrorsText(log->GetEntries(0), count);
    if (count == 0)
        return false;
    // The answer is the index in the button list, so the order of the two captions matters: 1 is
    // "Show System Log".
    const int answer =
        StartupDialog()(Translated("Startup Errors"), text, {Translated("Continue"), Translated("Show System Log")});
    if (answer != 1)
        return false;
    if (iShowViewer) {
        // The viewer lives on the stack for the length of exec, so the live form must not be given
        // WA_DeleteOnClose.
        TLiveSystemLogViewerForm viewer(nullptr, nullptr, iInstance);
        viewer.exec();
    }
    return true;
}

// ---- TArchiveSystemLogViewerForm ----

KV_DEFINE_CLASS(TArchiveSystemLogViewerForm, [](TClassInfoBuilder<TArchiveSystemLogViewerForm>&) {})

TArchiveSystemLogViewerForm::TArchiveSystemLogViewerForm(QWidget* iOwner, const QString& iFilename,
                                                         IInterface* iContext, IInstanceData* iInstance)
    : TBaseSystemLogViewerForm(iOwner, iContext, iInstance)
{
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(Translated("System Log") + QStringLiteral(" - ") + QFileInfo(iFilename).fileName());
    AddEntries(ReadArchive(iFilename));
}

// Reads line by line, so the file is never held in memory as a whole. The entries get new numbers
// from 0, counting only those that were accepted; skipped lines leave no gap.
TSystemLogEntryArray TArchiveSystemLogViewerForm::ReadArchive(const QString& iFilename)
{
    QFile file(iFilename);
    if (!QFileInfo(iFilename).isFile() || !file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(iFilename, file.errorString()));
    TSystemLogEntryArray entries;
    qint64 seqNo = 0;
    int lines = 0;
    while (!file.atEnd() && lines < cMaxArchiveLines) {
        // The two extra bytes leave room for "\r\n" after a line of the greatest allowed length.
        QByteArray line = file.readLine(cMaxArchiveLineLength + 2);
        // Blank, damaged and over-long lines count towards the limit too, which bounds the work
        // done on any file.
        ++lines;
        // A last line without a line break is also incomplete in this sense, but there the file is
        // at its end, so it is still parsed.
        if (!line.endsWith('\n') && !file.atEnd()) {
            // Over-long: skip the rest of it without holding it.
            while (!file.atEnd() && !file.readLine(64 * 1024).endsWith('\n')) {
            }
            continue;
        }
        // The file is opened without text translation, so a carriage return is still in the line
        // and has to be removed here.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        try {
            const TRef<IPersistentObject> object = Query<IPersistentObject>(ParseJSONUtf8(line).Get());
            if (!object)
                continue;
            TSystemLogEntry entry = LogEntryFromPersistentStorage(*object);
            entry.SeqNo = seqNo++;
            entries.append(entry);
        } catch (const Exception&) {
            // A damaged line is skipped; the others show.
        }
    }
    return entries;
}
