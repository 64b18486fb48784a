/*
 * Builds a dialog that edits name/value attributes, with one typed control for each standard
 * attribute and a free two-column table for the rest. The constructor settles the attribute list
 * and BuildRows turns it into fAttributes, where each record ties a name and kind to its control.
 * SetValues spreads a string list over controls and table, and GetValues collects it again. A
 * value the user has not touched is returned as it was given, so text a control cannot show
 * survives. The Kind of a record decides which widget type its pointers are cast to, so the
 * switches over it must agree.
 */
#include "GUI/EditAttributesForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/InstanceObject.h"
#include "DB/DBAccess.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Classes/FileAccess/CatalogueTrackSearch.h"
#include "GUI/Tools/SelectItemForm.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Every caption here is looked up in the one context "Kestrova", not under a class name, so
// translations must be filed there.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr int cRowHeight = 21;
constexpr int cRowGap = 8;
// Also serves as a marker: CreateControls leaves a control of exactly this height alone and
// shrinks the others to cRowHeight.
constexpr int cTallRowHeight = 100;
constexpr int cDropDownRows = 24;

// One picker shared by all forms in the process, created on first use. Its Select and Display
// callbacks may be unset, so callers test them before the call.
TAttributeItemPicker& ItemPicker()
{
    static TAttributeItemPicker picker;
    return picker;
}

// A date or time picker with a check box in front: unchecked means no value.
class TCheckedDateTimeEdit : public QWidget
{
public:
    // Takes over iEdit, which may come without a parent, and makes it a child of this widget.
    TCheckedDateTimeEdit(QWidget* iParent, QDateTimeEdit* iEdit) : QWidget(iParent), fEdit(iEdit)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        fCheck = new QCheckBox(this);
        fEdit->setParent(this);
        layout->addWidget(fCheck);
        layout->addWidget(fEdit, 1);
        connect(fCheck, &QCheckBox::toggled, fEdit, &QWidget::setEnabled);
        // The box starts unchecked and toggled has not fired yet, so the matching disabled state
        // is set by hand.
        fEdit->setEnabled(false);
    }

    QCheckBox* Check() const { return fCheck; }
    QDateTimeEdit* Edit() const { return fEdit; }

private:
    QCheckBox* fCheck = nullptr;
    QDateTimeEdit* fEdit = nullptr;
};

// Quotes an entry only if it is empty or holds a space, semicolon or quote, and doubles inner
// quotes: c"d becomes "c""d". An empty entry becomes a pair of quotes, which keeps a list with one
// empty entry distinct from an empty list.
QString QuotedEntry(const QString& iEntry)
{
    if (!iEntry.isEmpty() && !iEntry.contains(u' ') && !iEntry.contains(u';') && !iEntry.contains(u'"'))
        return iEntry;
    QString inner = iEntry;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

bool IsNumberText(const QString& iText)
{
    QString text = iText.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// Reads the translated word, the plain "yes" that ControlValue writes, and "1". Any other text
// counts as unchecked.
bool IsCheckedText(const QString& iText)
{
    return iText.compare(Translated("yes"), Qt::CaseInsensitive) == 0
           || iText.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0 || iText == QStringLiteral("1");
}

// Gives a fixed, zero-padded form independent of the locale, such as 2024-03-07, which
// SetControlValue parses back with yyyy-MM-dd.
QString DateText(const QDate& iDate)
{
    return QString::asprintf("%.04d-%.02d-%.02d", iDate.year(), iDate.month(), iDate.day());
}

QString TimeText(const QTime& iTime)
{
    return QString::asprintf("%.02d:%.02d:%.02d", iTime.hour(), iTime.minute(), iTime.second());
}

// Tries the formats in turn and takes the first that fits, so "9:05" is read by the last one as
// 09:05:00. Unreadable text yields the current time with oParsed false.
QTime ParseTime(const QString& iText, bool& oParsed)
{
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(iText.trimmed(), QString::fromLatin1(format));
        if (time.isValid()) {
            oParsed = true;
            return time;
        }
    }
    oParsed = false;
    return QTime::currentTime();
}

} // namespace

// Has to be called before a form is constructed: CreateControls looks at Select once, while
// building the row, to decide between a read-only field with actions and a plain text field.
void SetAttributeItemPicker(TAttributeItemPicker iPicker)
{
    ItemPicker() = std::move(iPicker);
}

// A value outside the listed kinds gives an empty caption.
QString AttributeKindCaption(TAttributeKind iKind)
{
    switch (iKind) {
    case akSingleLine: return Translated("Single-line text field");
    case akDropDown: return Translated("Text field with drop-down option list");
    case akDropDownList: return Translated("Option list");
    case akMultiLine: return Translated("Multi-line text field");
    case akCheck: return Translated("Checkbox");
    case akMultiCheck: return Translated("Multi-checkboxes");
    case akNumber: return Translated("Number");
    case akDate: return Translated("Date");
    case akTime: return Translated("Time");
    case akDateTime: return Translated("Date and time");
    case akITunesTrackID: return Translated("iTunes Track ID");
    case akDatabaseItem: return Translated("Database Item (Internal ID)");
    case akSeason: return Translated("Season");
    }
    return {};
}

// The counterpart of SplitAttributeEntries: the entries "a b" and "c" become "a b";c with the
// quotes in the text, and splitting that returns the same two entries.
QString JoinAttributeEntries(const QStringList& iEntries)
{
    QStringList parts;
    for (const QString& entry : iEntries)
        parts.append(QuotedEntry(entry));
    return parts.join(u';');
}

// Walks the text once with a flag for being inside quotes, where semicolons are ordinary
// characters. Empty text means no entries, while "a;" gives two, the second one empty. Spaces are
// kept, and a quote that is not closed runs to the end of the text.
QStringList SplitAttributeEntries(const QString& iText)
{
    QStringList entries;
    if (iText.isEmpty())
        return entries;
    QString current;
    bool quoted = false;
    for (int index = 0; index < iText.size(); ++index) {
        const QChar c = iText.at(index);
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character. This test must come
            // before the one for the closing quote, which would otherwise end the section at the
            // first of the two.
            if (c == u'"' && index + 1 < iText.size() && iText.at(index + 1) == u'"') {
                current += u'"';
                ++index;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            entries.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last entry has no semicolon behind it, so it is added here.
    entries.append(current);
    return entries;
}

TEditAttributesForm::TEditAttributesForm(QWidget* iParent, bool iAutoLoadDBContext,
                                         IStandardAttributeList* iStandardAttributes, IInterface* iContext,
                                         IInstanceData* iInstance)
    : QDialog(iParent)
    , fInstance(iInstance)
    , fContext(iContext)
    , fAutoLoadDBContext(iAutoLoadDBContext)
    , fStandardAttributes(iStandardAttributes)
{
    setWindowTitle(Translated("Edit Attributes"));
    // The database access and the station must be known before BuildRows runs, since the item
    // fields and the season names depend on them.
    fDBAccess = TFormContext::ValueOf<IDBAccess>(iContext, QStringLiteral("DBAccess"));
    if (const auto station = TFormContext::ValueOf<IDataWrapper<QString>>(iContext, QStringLiteral("DBStation")))
        fDBStation = station->GetData();
    // With loading from the database switched on, the shown list is a merged one: the caller's
    // attributes first, then those of the database, then those of the current folder. Merging goes
    // into a new list, so the caller's is not the target. Otherwise the caller's list is used
    // directly.
    if (fAutoLoadDBContext && fDBAccess) {
        const TRef<TStandardAttributeList> merged = MakeInstanceObject<TStandardAttributeList>(iInstance, true);
        if (iStandardAttributes)
            merged->Merge(iStandardAttributes);
        merged->Merge(fDBAccess->GetStandardAttributes().Get());
        const auto folder = TFormContext::ValueOf<IDataWrapper<QString>>(iContext, QStringLiteral("DBFolder"));
        // Folder attributes are reached through the concrete class, so they are added only if the
        // access object is a TDBAccess and a folder name is set.
        if (auto* access = dynamic_cast<TDBAccess*>(fDBAccess.Get()); access && folder && !folder->GetData().isEmpty())
            merged->Merge(access->GetFolderStandardAttributes(folder->GetData()).Get());
        fStandardAttributes = merged;
    }

    auto* layout = new QVBoxLayout(this);
    fSplitter = new QSplitter(Qt::Horizontal, this);
    fStandardGroup = new QGroupBox(Translated("Standard Attributes"), fSplitter);
    auto* groupLayout = new QVBoxLayout(fStandardGroup);
    fScrollBox = new QScrollArea(fStandardGroup);
    // The panel has no layout. BuildRows sets its height and LayoutRows its width, and a resizable
    // scroll area would override both.
    fScrollBox->setWidgetResizable(false);
    fScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupLayout->addWidget(fScrollBox);
    // Created without a parent because setWidget on the next line hands it to the scroll area.
    fPanel = new QWidget;
    fScrollBox->setWidget(fPanel);
    auto* otherGroup = new QGroupBox(Translated("Other Attributes"), fSplitter);
    auto* otherLayout = new QVBoxLayout(otherGroup);
    fTable = new QTableWidget(0, 2, otherGroup);
    fTable->setHorizontalHeaderLabels({Translated("Name"), Translated("Value")});
    fTable->setColumnWidth(0, 150);
    fTable->setColumnWidth(1, 137);
    fTable->horizontalHeader()->setStretchLastSection(true);
    fTable->verticalHeader()->hide();
    otherLayout->addWidget(fTable);
    auto* rowButtons = new QHBoxLayout;
    auto* addRow = new QPushButton(Translated("Add"), otherGroup);
    auto* deleteRow = new QPushButton(Translated("Delete"), otherGroup);
    rowButtons->addWidget(addRow);
    rowButtons->addWidget(deleteRow);
    rowButtons->addStretch();
    otherLayout->addLayout(rowButtons);
    connect(addRow, &QPushButton::clicked, this, [this] {
        const int row = fTable->rowCount();
        fTable->insertRow(row);
        // Both cells get an item at once, so the new row can be selected and edited like the rows
        // filled by SetValues.
        fTable->setItem(row, 0, new QTableWidgetItem);
        fTable->setItem(row, 1, new QTableWidgetItem);
        fTable->setCurrentCell(row, 0);
    });
    connect(deleteRow, &QPushButton::clicked, this, [this] {
        if (fTable->currentRow() >= 0)
            fTable->removeRow(fTable->currentRow());
    });
    layout->addWidget(fSplitter, 1);
    // The rows are placed by hand, so they have to be laid out again whenever the user drags the
    // splitter.
    connect(fSplitter, &QSplitter::splitterMoved, this, [this] { LayoutRows(); });

    // Must exist before BuildRows, which puts it into the group if there are no standard
    // attributes.
    fNoAttributesLabel = new QLabel(Translated("No standard attributes have been defined in the configuration."));
    fNoAttributesLabel->setWordWrap(true);
    BuildRows(fStandardAttributes.Get());

    fButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(fButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(fButtons);
    resize(640, 400);
    LayoutRows();
}

TEditAttributesForm::~TEditAttributesForm()
{
    // The width is stored only if the form has been shown, because before that the splitter has no
    // size chosen by the user and would overwrite the stored one.
    if (fShown && fInstance && fInstance->GetConfig())
        fInstance->GetConfig()->WriteInteger(QStringLiteral("preferences"), QStringLiteral("EditAttributesForm"),
                                             QStringLiteral("PanelWidth"), fStandardGroup->width());
}

// Switches between a dialog of its own and a part of another form, where the OK and Cancel buttons
// and the outer margins go away. Qt hides a widget when its window flags are set, so call this
// before showing the form or show it again afterwards.
void TEditAttributesForm::SetEmbedded(bool iValue)
{
    setWindowFlags(iValue ? Qt::Widget : Qt::Dialog);
    fButtons->setVisible(!iValue);
    layout()->setContentsMargins(iValue ? QMargins() : QMargins(9, 9, 9, 9));
}

// Creates label and controls for each attribute and stacks them from top to bottom. Only the
// vertical positions are final here, because the left edge of the controls depends on the widest
// label, which is known after the last row.
void TEditAttributesForm::BuildRows(IStandardAttributeList* iList)
{
    const int count = iList ? iList->GetCount() : 0;
    if (count == 0) {
        // The hint fills the group in place of the rows.
        fScrollBox->hide();
        fStandardGroup->layout()->addWidget(fNoAttributesLabel);
        return;
    }
    int top = cRowGap;
    for (int index = 0; index < count; ++index) {
        const TRef<IStandardAttribute> attribute = iList->GetItem(index);
        TAttributeInfo info;
        info.Name = attribute->GetName();
        info.Kind = attribute->GetKind();
        info.NameLabel = new QLabel(info.Name + u':', fPanel);
        // The label needs its real size before its width can count towards fMaxLabelWidth.
        info.NameLabel->adjustSize();
        fMaxLabelWidth = std::max(fMaxLabelWidth, info.NameLabel->width());
        // The record goes into the list first, so that CreateControls fills the stored copy with
        // its control pointers. The local one is used afterwards only for the label, whose pointer
        // both share.
        fAttributes.append(info);
        QWidget* control = CreateControls(fAttributes.last(), index, attribute->GetValues().Get());
        const int height = control->height();
        info.NameLabel->move(cRowGap, top + 3);
        control->move(0, top);
        if (QWidget* second = fAttributes.last().EditControl2)
            second->move(0, top);
        // The first row starts at 8. With a normal height of 21 the next one starts at 8 + 21 + 8
        // = 37, and after a tall row there it goes on at 37 + 100 + 8 = 145.
        top += height + cRowGap;
    }
    fPanel->resize(fPanel->width(), top);
}

// Creates the control for the record's kind, stores it in ioInfo and returns it. Change signals
// are connected after the initial contents are in place, so filling a control does not mark the
// attribute as edited.
QWidget* TEditAttributesForm::CreateControls(TAttributeInfo& ioInfo, int iIndex, const IStrings* iOptions)
{
    const QStringList options = iOptions ? iOptions->ToStringArray() : QStringList();
    // The handlers keep the index and not a reference to the record, because fAttributes still
    // grows while rows are built and may move its elements.
    const auto edited = [this, iIndex] { MarkEdited(iIndex); };
    QWidget* control = nullptr;
    switch (ioInfo.Kind) {
    case akDropDown:
    case akDropDownList:
    case akSeason: {
        auto* combo = new QComboBox(fPanel);
        combo->setMaxVisibleItems(cDropDownRows);
        if (ioInfo.Kind == akDropDown) {
            combo->setEditable(true);
            combo->addItems(options);
            // Adding items selects the first one, so the selection is removed to start with an
            // empty text.
            combo->setCurrentIndex(-1);
            connect(combo, &QComboBox::currentTextChanged, this, edited);
        } else {
            // Index 0 is the empty choice that means no value. For seasons this also makes the
            // index equal to the season number.
            combo->addItem(QString());
            combo->addItems(ioInfo.Kind == akSeason ? SeasonNames() : options);
            connect(combo, &QComboBox::currentIndexChanged, this, edited);
        }
        control = combo;
        break;
    }
    case akMultiLine: {
        auto* memo = new QPlainTextEdit(fPanel);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->resize(memo->width(), cTallRowHeight);
        connect(memo, &QPlainTextEdit::textChanged, this, edited);
        control = memo;
        break;
    }
    case akCheck: {
        auto* check = new QCheckBox(fPanel);
        connect(check, &QCheckBox::toggled, this, edited);
        control = check;
        break;
    }
    case akMultiCheck: {
        auto* list = new QListWidget(fPanel);
        for (const QString& option : options) {
            auto* entry = new QListWidgetItem(option, list);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
        list->resize(list->width(), cTallRowHeight);
        connect(list, &QListWidget::itemChanged, this, edited);
        control = list;
        break;
    }
    case akDate:
    case akTime:
    case akDateTime: {
        QDateTimeEdit* picker = nullptr;
        if (ioInfo.Kind == akTime) {
            picker = new QTimeEdit;
            picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        } else {
            picker = new QDateEdit;
            picker->setCalendarPopup(true);
            picker->setDisplayFormat(QLocale().dateFormat(ioInfo.Kind == akDate ? QLocale::LongFormat
                                                                                 : QLocale::ShortFormat));
        }
        auto* checked = new TCheckedDateTimeEdit(fPanel, picker);
        connect(checked->Check(), &QCheckBox::toggled, this, edited);
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, edited);
        // Only the plain date picker stretches with the panel. The others keep 100 pixels, which
        // for date and time leaves room for the second control.
        ioInfo.FixedWidth = ioInfo.Kind != akDate;
        if (ioInfo.FixedWidth)
            checked->resize(100, cRowHeight);
        if (ioInfo.Kind == akDateTime) {
            auto* time = new QTimeEdit(fPanel);
            time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            time->resize(80, cRowHeight);
            connect(time, &QDateTimeEdit::dateTimeChanged, this, edited);
            ioInfo.EditControl2 = time;
            // The time field starts 8 pixels behind the 100 pixel wide date picker. The search
            // button of a track ID is placed the same way.
            ioInfo.EditControl2Offset = 108;
        }
        control = checked;
        break;
    }
    case akITunesTrackID: {
        auto* edit = new QLineEdit(fPanel);
        connect(edit, &QLineEdit::textChanged, this, edited);
        auto* search = new QPushButton(Translated("Search..."), fPanel);
        search->resize(80, cRowHeight);
        // No item is set while the constructor runs, so the button starts disabled until SetItem
        // supplies one.
        search->setEnabled(fItem.Get() != nullptr);
        connect(search, &QPushButton::clicked, this, [this, iIndex] {
            // Exceptions must not travel through Qt's signal handling, so they end here as a
            // message.
            try {
                SearchCatalogueFor(iIndex);
            } catch (const Exception& e) {
                Message(e.Message());
            }
        });
        ioInfo.FixedWidth = true;
        edit->resize(100, cRowHeight);
        ioInfo.EditControl2 = search;
        ioInfo.EditControl2Offset = 108;
        control = edit;
        break;
    }
    case akDatabaseItem: {
        auto* edit = new QLineEdit(fPanel);
        if (fDBAccess && ItemPicker().Select) {
            // The field shows a readable text for the item while the ID itself is kept in
            // TempValue. ControlValue uses the read-only state to tell which of the two to return.
            edit->setReadOnly(true);
            QAction* pick = edit->addAction(QIcon::fromTheme(QStringLiteral("document-open")), QLineEdit::TrailingPosition);
            pick->setText(Translated("Select..."));
            connect(pick, &QAction::triggered, this, [this, iIndex, edit] {
                TAttributeInfo& info = fAttributes[iIndex];
                // The picker works on a copy, so a cancelled selection leaves the stored ID as it
                // was.
                QString id = info.TempValue;
                if (ItemPicker().Select(fInstance, fContext, fDBAccess.Get(), id, edit)) {
                    info.TempValue = id;
                    MarkEdited(iIndex);
                }
            });
            QAction* clear = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-clear")), QLineEdit::TrailingPosition);
            clear->setText(Translated("Clear"));
            connect(clear, &QAction::triggered, this, [this, iIndex, edit] {
                TAttributeInfo& info = fAttributes[iIndex];
                info.TempValue.clear();
                edit->clear();
                // In this mode textChanged is not connected, so both actions have to report the
                // change themselves.
                MarkEdited(iIndex);
            });
        } else {
            connect(edit, &QLineEdit::textChanged, this, edited);
        }
        control = edit;
        break;
    }
    case akNumber:
    case akSingleLine:
    default: {
        auto* edit = new QLineEdit(fPanel);
        connect(edit, &QLineEdit::textChanged, this, edited);
        if (ioInfo.Kind == akNumber)
            connect(edit, &QLineEdit::editingFinished, this, [this, iIndex] { CheckNumber(iIndex); });
        control = edit;
        break;
    }
    }
    // Multi-line fields and check lists were given their height of 100 above and keep it.
    if (control->height() != cTallRowHeight)
        control->resize(control->width(), cRowHeight);
    ioInfo.EditControl = control;
    return control;
}

// Aligns all controls in one column behind the widest label. With a label width of 80 and a scroll
// box of 400, the panel is 380 wide, controls start at 104 and stretching ones get 380 - 8 - 104 =
// 268. Heights and vertical positions stay as BuildRows set them.
void TEditAttributesForm::LayoutRows()
{
    if (fAttributes.isEmpty())
        return;
    // Leaves 20 pixels for the vertical scroll bar. In a narrow group the panel stops shrinking at
    // label width plus 100.
    const int panelWidth = std::max(fScrollBox->width() - 20, fMaxLabelWidth + 100);
    fPanel->resize(panelWidth, fPanel->height());
    const int left = fMaxLabelWidth + 24;
    for (TAttributeInfo& info : fAttributes) {
        QWidget* control = info.EditControl;
        control->move(left, control->y());
        if (!info.FixedWidth)
            control->resize(std::max(panelWidth - cRowGap - left, 40), control->height());
        if (info.EditControl2)
            info.EditControl2->move(left + info.EditControl2Offset, control->y());
    }
}

void TEditAttributesForm::showEvent(QShowEvent* iEvent)
{
    QDialog::showEvent(iEvent);
    // The stored width is applied on the first show only, so hiding and showing the form again
    // keeps what the user has set since.
    if (!fShown) {
        fShown = true;
        int width = fStandardGroup->width();
        if (fInstance && fInstance->GetConfig())
            width = fInstance->GetConfig()->ReadInteger(QStringLiteral("preferences"),
                                                        QStringLiteral("EditAttributesForm"),
                                                        QStringLiteral("PanelWidth"), width);
        // A stored width must leave room for the right side, otherwise the default split stays.
        // With a total of 620, a stored 300 gives 300 and 320.
        const int total = fSplitter->width();
        if (width > 0 && width < total)
            fSplitter->setSizes({width, total - width});
    }
    // Setting the splitter sizes in code does not emit splitterMoved, so the rows are adapted
    // explicitly.
    LayoutRows();
}

// Reached from the change signals of the controls. While fLoading is set the change comes from the
// form itself and must not count, or GetValues would replace the given text by the control's
// version of it.
void TEditAttributesForm::MarkEdited(int iIndex)
{
    if (!fLoading && iIndex >= 0 && iIndex < fAttributes.size())
        fAttributes[iIndex].Edited = true;
}

// Runs when the field is left. It only reports the text and leaves it in the field for correction.
void TEditAttributesForm::CheckNumber(int iIndex)
{
    auto* edit = static_cast<QLineEdit*>(fAttributes[iIndex].EditControl);
    if (edit->text().isEmpty() || IsNumberText(edit->text()))
        return;
    // After the event that left the field, so the focus really returns.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    Message(Translated("Invalid number: %1").arg(edit->text()));
}

// Returns one name per season slot in order, with a numbered name for an empty one: slot 0 without
// a name becomes "Season 1". Without database access or station the slots keep their initial
// state.
QStringList TEditAttributesForm::SeasonNames() const
{
    TDBSeasonConfigArray seasons;
    if (fDBAccess && !fDBStation.isEmpty()) {
        try {
            LoadSeasonConfigs(fDBAccess->GetAllStationConfigValues(fDBStation).Get(), seasons);
        } catch (const Exception&) {
            // Unnamed seasons then.
        }
    }
    QStringList names;
    for (int index = 0; index < int(seasons.size()); ++index)
        names.append(seasons[index].Name.isEmpty() ? Translated("Season %1").arg(index + 1) : seasons[index].Name);
    return names;
}

// A handler in ShowMessage takes the place of the message box, so the form can run without a modal
// window.
void TEditAttributesForm::Message(const QString& iText) const
{
    if (ShowMessage)
        ShowMessage(iText);
    else
        QMessageBox::information(const_cast<TEditAttributesForm*>(this), windowTitle(), iText);
}

// Puts a control into its empty state. Date pickers are unchecked and moved to today, so ticking
// the box later starts from the current date, while times start at midnight.
void TEditAttributesForm::ResetControl(TAttributeInfo& ioInfo)
{
    switch (ioInfo.Kind) {
    case akDropDown: static_cast<QComboBox*>(ioInfo.EditControl)->setCurrentText(QString()); break;
    case akDropDownList:
    case akSeason: static_cast<QComboBox*>(ioInfo.EditControl)->setCurrentIndex(0); break;
    case akMultiLine: static_cast<QPlainTextEdit*>(ioInfo.EditControl)->clear(); break;
    case akCheck: static_cast<QCheckBox*>(ioInfo.EditControl)->setChecked(false); break;
    case akDate:
    case akTime:
    case akDateTime: {
        auto* picker = static_cast<TCheckedDateTimeEdit*>(ioInfo.EditControl);
        picker->Check()->setChecked(false);
        if (ioInfo.Kind == akTime)
            picker->Edit()->setTime(QTime(0, 0));
        else
            picker->Edit()->setDate(QDate::currentDate());
        if (ioInfo.EditControl2)
            static_cast<QTimeEdit*>(ioInfo.EditControl2)->setTime(QTime(0, 0));
        break;
    }
    case akSingleLine:
    case akNumber: static_cast<QLineEdit*>(ioInfo.EditControl)->clear(); break;
    // Multi-checkbox lists, track IDs and item references keep their contents.
    case akMultiCheck:
    case akITunesTrackID:
    case akDatabaseItem: break;
    }
}

void TEditAttributesForm::Clear()
{
    // Resetting fires the change signals of the controls, which must not mark the records as
    // edited.
    fLoading = true;
    fTable->setRowCount(0);
    for (TAttributeInfo& info : fAttributes) {
        ResetControl(info);
        // Without a value from SetValues, GetValues returns what the control holds after the
        // reset.
        info.GivenValue = ControlValue(info);
        info.Edited = false;
    }
    fLoading = false;
}

// Shows a stored text in the control of its kind. Callers set fLoading around it and keep the
// original text in GivenValue, because some values cannot be shown exactly.
void TEditAttributesForm::SetControlValue(TAttributeInfo& ioInfo, const QString& iValue)
{
    switch (ioInfo.Kind) {
    case akDropDown: static_cast<QComboBox*>(ioInfo.EditControl)->setCurrentText(iValue); break;
    case akDropDownList: {
        auto* combo = static_cast<QComboBox*>(ioInfo.EditControl);
        // A value that is not among the options gives index -1, so nothing is selected. The text
        // itself remains in GivenValue until the user picks an option.
        combo->setCurrentIndex(combo->findText(iValue, Qt::MatchExactly));
        break;
    }
    case akSeason: {
        bool ok = false;
        const int number = iValue.trimmed().toInt(&ok);
        auto* combo = static_cast<QComboBox*>(ioInfo.EditControl);
        // With four seasons the combo has five entries, so 1 to 4 select a season, and 0, 5 or
        // text that is no number select the empty entry.
        combo->setCurrentIndex(ok && number >= 1 && number < combo->count() ? number : 0);
        break;
    }
    case akMultiLine: static_cast<QPlainTextEdit*>(ioInfo.EditControl)->setPlainText(iValue); break;
    case akCheck: static_cast<QCheckBox*>(ioInfo.EditControl)->setChecked(IsCheckedText(iValue)); break;
    case akMultiCheck: {
        auto* list = static_cast<QListWidget*>(ioInfo.EditControl);
        for (const QString& entry : SplitAttributeEntries(iValue)) {
            const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
            // An entry missing from the options is added as a further checked line, so it is
            // written back after an edit. With options A and B, the value A;C adds C.
            QListWidgetItem* item = found.isEmpty() ? new QListWidgetItem(entry, list) : found.first();
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        break;
    }
    case akDate: {
        auto* picker = static_cast<TCheckedDateTimeEdit*>(ioInfo.EditControl);
        const QDate date = QDate::fromString(iValue.trimmed(), QStringLiteral("yyyy-MM-dd"));
        // Text that is not a valid date leaves the box unchecked, unlike the time kinds below,
        // where any text that is not blank checks it.
        picker->Check()->setChecked(date.isValid());
        picker->Edit()->setDate(date.isValid() ? date : QDate::currentDate());
        break;
    }
    case akTime: {
        auto* picker = static_cast<TCheckedDateTimeEdit*>(ioInfo.EditControl);
        bool parsed = false;
        const QTime time = ParseTime(iValue, parsed);
        picker->Check()->setChecked(!iValue.trimmed().isEmpty());
        picker->Edit()->setTime(iValue.trimmed().isEmpty() ? QTime(0, 0) : time);
        break;
    }
    case akDateTime: {
        auto* picker = static_cast<TCheckedDateTimeEdit*>(ioInfo.EditControl);
        auto* timeEdit = static_cast<QTimeEdit*>(ioInfo.EditControl2);
        QDateTime value = QDateTime::fromString(iValue.trimmed(), Qt::ISODate);
        // Unreadable text is shown as the present moment. For blank text the box stays unchecked
        // and the time is set to midnight below.
        if (!value.isValid())
            value = QDateTime::currentDateTime();
        const bool present = !iValue.trimmed().isEmpty();
        picker->Check()->setChecked(present);
        picker->Edit()->setDate(value.date());
        timeEdit->setTime(present ? value.time() : QTime(0, 0));
        break;
    }
    case akDatabaseItem: {
        auto* edit = static_cast<QLineEdit*>(ioInfo.EditControl);
        ioInfo.TempValue = iValue;
        // Only a configured Select makes the field read-only, so Display is tested separately.
        // Without it the ID itself is shown.
        if (edit->isReadOnly() && ItemPicker().Display)
            ItemPicker().Display(fDBAccess.Get(), edit, iValue);
        else
            edit->setText(iValue);
        break;
    }
    case akSingleLine:
    case akNumber:
    case akITunesTrackID: static_cast<QLineEdit*>(ioInfo.EditControl)->setText(iValue); break;
    }
}

// Turns the state of a control into the text to store, in the form SetControlValue reads. An empty
// result means no value.
QString TEditAttributesForm::ControlValue(const TAttributeInfo& iInfo) const
{
    switch (iInfo.Kind) {
    case akDropDown: return static_cast<QComboBox*>(iInfo.EditControl)->currentText();
    case akDropDownList: return static_cast<QComboBox*>(iInfo.EditControl)->currentText();
    case akSeason: {
        const int index = static_cast<QComboBox*>(iInfo.EditControl)->currentIndex();
        // Index 0 is the empty entry and -1 no selection, and both mean that no season is set.
        return index >= 1 ? QString::number(index) : QString();
    }
    case akMultiLine: return static_cast<QPlainTextEdit*>(iInfo.EditControl)->toPlainText();
    // Untranslated, so instances in every language read it back.
    case akCheck: return static_cast<QCheckBox*>(iInfo.EditControl)->isChecked() ? QStringLiteral("yes") : QString();
    case akMultiCheck: {
        auto* list = static_cast<QListWidget*>(iInfo.EditControl);
        QStringList checked;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->checkState() == Qt::Checked)
                checked.append(list->item(row)->text());
        // Entries come out in the order of the list, not of the stored text: with options A, B and
        // C, an edited C;A is written as A;C.
        return JoinAttributeEntries(checked);
    }
    case akDate:
    case akTime:
    case akDateTime: {
        auto* picker = static_cast<TCheckedDateTimeEdit*>(iInfo.EditControl);
        if (!picker->Check()->isChecked())
            return {};
        if (iInfo.Kind == akDate)
            return DateText(picker->Edit()->date());
        if (iInfo.Kind == akTime)
            return TimeText(picker->Edit()->time());
        // Joins both fields to ISO form, such as 2024-03-07T09:05:00, which Qt::ISODate reads
        // back.
        return DateText(picker->Edit()->date()) + u'T' + TimeText(static_cast<QTimeEdit*>(iInfo.EditControl2)->time());
    }
    case akDatabaseItem: {
        auto* edit = static_cast<QLineEdit*>(iInfo.EditControl);
        return edit->isReadOnly() ? iInfo.TempValue : edit->text();
    }
    case akSingleLine:
    case akNumber:
    case akITunesTrackID: return static_cast<QLineEdit*>(iInfo.EditControl)->text();
    }
    return {};
}

// Replaces the whole contents of the form. Names equal to a standard attribute, including case, go
// to its control, and the others become table rows. Null just clears the form, and entries without
// a name are dropped.
void TEditAttributesForm::SetValues(const IStrings* iValues)
{
    Clear();
    if (!iValues)
        return;
    // Clear has reset the flag at its end, so it must be set again before the controls are filled.
    fLoading = true;
    for (int index = 0; index < iValues->GetCount(); ++index) {
        const QString name = iValues->GetName(index);
        const QString value = iValues->GetValueFromIndex(index);
        const auto info = std::find_if(fAttributes.begin(), fAttributes.end(),
                                       [&](const TAttributeInfo& iInfo) { return iInfo.Name == name; });
        if (info != fAttributes.end()) {
            SetControlValue(*info, value);
            // Kept as given: a check box loaded from "1" is returned as "1" while untouched, and
            // as "yes" or empty once it has been edited.
            info->GivenValue = value;
            continue;
        }
        if (name.isEmpty())
            continue;
        const int row = fTable->rowCount();
        fTable->insertRow(row);
        fTable->setItem(row, 0, new QTableWidgetItem(name));
        fTable->setItem(row, 1, new QTableWidgetItem(value));
    }
    fLoading = false;
}

// Collects the standard attributes first and then the table rows. Names from the table are trimmed
// and rows without a name skipped, while values keep their spaces.
TRef<IStrings> TEditAttributesForm::GetValues() const
{
    const TRef<IStrings> values = MakeRef<TStringsAdapter>();
    // Set before the first entry, so that names differing only in case stay separate, as they are
    // in SetValues.
    values->SetCaseSensitive(true);
    for (const TAttributeInfo& info : fAttributes)
        values->SetValue(info.Name, info.Edited ? ControlValue(info) : info.GivenValue);
    for (int row = 0; row < fTable->rowCount(); ++row) {
        const QString name = fTable->item(row, 0) ? fTable->item(row, 0)->text().trimmed() : QString();
        const QString value = fTable->item(row, 1) ? fTable->item(row, 1)->text() : QString();
        if (!name.isEmpty())
            values->SetValue(name, value);
    }
    return values;
}

// Keeps a reference to the item whose artist and title feed the catalogue search, and switches the
// search buttons to match. Null disables them.
void TEditAttributesForm::SetItem(IPlaylistItem* iItem)
{
    fItem = TRef<IPlaylistItem>(iItem);
    for (const TAttributeInfo& info : fAttributes)
        if (info.Kind == akITunesTrackID && info.EditControl2)
            info.EditControl2->setEnabled(fItem.Get() != nullptr);
}

// Searches with artist and title, lets the user choose a match and puts its track ID into the
// field. It does nothing without an item or if the index is not a track ID row.
void TEditAttributesForm::SearchCatalogueFor(int iIndex)
{
    if (!fItem.Get() || iIndex < 0 || iIndex >= fAttributes.size() || fAttributes[iIndex].Kind != akITunesTrackID)
        return;
    const QString term = fItem->GetArtist() + u' ' + fItem->GetTitle();
    QList<TCatalogueTrack> tracks;
    try {
        tracks = SearchCatalogue(fInstance, term);
    } catch (const EConvertError& e) {
        Message(e.Message());
        return;
    }
    if (tracks.isEmpty()) {
        Message(Translated("No matches found."));
        return;
    }
    // Captions are in the same order as the tracks, so the chosen position is valid for both
    // lists.
    QStringList captions;
    for (const TCatalogueTrack& track : tracks)
        captions.append(track.Caption);
    int chosen = -1;
    const bool ok = SelectSearchResult ? SelectSearchResult(captions, chosen)
                                       : SelectSingleItem(Translated("Select Item"), captions, chosen, 0, this);
    // Setting the text emits textChanged, which marks the attribute as edited, so GetValues
    // returns the new ID.
    if (ok && chosen >= 0 && chosen < tracks.size())
        static_cast<QLineEdit*>(fAttributes[iIndex].EditControl)->setText(tracks[chosen].TrackID);
}
