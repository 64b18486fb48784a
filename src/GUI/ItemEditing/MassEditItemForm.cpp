/*
 * Lets the user change many items of one playlist at once, in a dialog with the item list on the
 * left and one row per property or action on the right. The constructor looks up the optional
 * audio engines, builds the controls and fills in the values the items share. A button click
 * passes through Guarded to an action method, which hands a small per-item function to
 * RunOperation; that method owns the loop, the progress, the error question and the enabling of
 * OK. Edits land in the playlist's items as each action runs, not when OK is pressed. GUI
 * questions go through the function members AskError, Confirm, ChooseColor and MakeProgress, set
 * in the constructor.
 */
#include "GUI/ItemEditing/MassEditItemForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBTools.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/TextPlaylistTreeView.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looks the text up in the translation context "Kestrova"; Qt hands back the source text itself
// when there is no translation.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The destructor writes under this category and key and BuildControls reads from them, so both
// ends have to keep using the same constants.
const QString cPreferences = QStringLiteral("preferences");
const QString cCustomColors = QStringLiteral("CustomColors");
// The dialog's section in "preferences".
const QString cSection = QStringLiteral("MassEdit");

// Push buttons inside a QDialog are auto-default, so a focused one would take over the Enter key.
// Switching that off leaves Enter to the OK button, which BuildControls makes the default.
QPushButton* NewButton(const QString& iCaption, QWidget* iParent)
{
    auto* button = new QPushButton(iCaption, iParent);
    button->setAutoDefault(false);
    return button;
}

// An invalid colour stands for "none" and clears the style sheet, which gives the swatch its
// normal button look again.
void PaintSwatch(QToolButton& ioSwatch, const QColor& iColor)
{
    ioSwatch.setStyleSheet(iColor.isValid() ? QStringLiteral("background-color: %1;").arg(iColor.name())
                                            : QString());
}

// Sorted, without duplicates (case counts), at most the given number.
void AddValues(QStringList& ioValues, const QStringList& iMore)
{
    // The limit is checked against the list before duplicates are dropped, so repeated values use
    // up room during the call. {"b"} plus {"a", "b"} grows to three entries, sorts to a, b, b and
    // ends as a, b. A list already at the limit takes nothing more.
    for (const QString& value : iMore) {
        if (ioValues.size() >= TMassEditItemForm::cMaxAttributeValues)
            break;
        ioValues.append(value);
    }
    ioValues.sort();
    ioValues.removeDuplicates();
}

// Fills its list just before it drops down.
class TSuggestingComboBox final : public QComboBox
{
public:
    // The callback runs on each opening of the list, so it has to cope with being called
    // repeatedly and with a list that still holds the previous entries.
    TSuggestingComboBox(QWidget* iParent, std::function<void()> iOnDropDown)
        : QComboBox(iParent), fOnDropDown(std::move(iOnDropDown))
    {
    }

    // The callback has to come before the base call, because QComboBox lays out the popup from the
    // entries present at that moment.
    void showPopup() override
    {
        if (fOnDropDown)
            fOnDropDown();
        QComboBox::showPopup();
    }

private:
    std::function<void()> fOnDropDown;
};

} // namespace

KV_DEFINE_CLASS(TMassEditItemForm, [](TClassInfoBuilder<TMassEditItemForm>&) {})

TMassEditItemForm::TMassEditItemForm(QWidget* iOwner, IInstanceData* iInstance, IPlaylist* iPlaylist,
                                     bool iAllowDatabaseImportExport, IDBAccess* iDBAccess)
    : TBaseInstanceForm(iOwner, nullptr, iInstance)
    , fPlaylist(iPlaylist)
    , fAllowDatabaseImportExport(iAllowDatabaseImportExport)
    , fDBAccess(iDBAccess)
{
    // Both engines are optional: without an instance, a factory or a matching class the pointers
    // stay null. This has to happen before BuildControls, which enables the auto cue and normalize
    // buttons by testing them.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr) {
        fAutoCueEngine = Query<IAutoCueEngine>(factory->TryCreateObject(IAutoCueEngine::InterfaceID(), 0));
        fLoudnessAnalyzer = Query<ILoudnessAnalyzer>(factory->TryCreateObject(ILoudnessAnalyzer::InterfaceID(), 0));
    }
    // The controls must exist before LoadCommonValues, which writes straight into them without
    // null tests.
    BuildControls();
    LoadCommonValues();

    // Asks what to do about a failed item; RunOperation acts on the answer. The Cancel button is
    // the sole one with the reject role, so Qt also uses it for the Esc key. ecClosed is the
    // fallback when none of the four buttons was recorded as clicked.
    AskError = [this](const QString& iText) {
        QMessageBox box(QMessageBox::Critical, Translated("Error"), Translated("Error"), QMessageBox::NoButton, this);
        box.setInformativeText(iText);
        QPushButton* retry = box.addButton(Translated("Retry"), QMessageBox::AcceptRole);
        QPushButton* ignore = box.addButton(Translated("Ignore"), QMessageBox::AcceptRole);
        QPushButton* ignoreAll = box.addButton(Translated("Ignore All"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(Translated("Cancel"), QMessageBox::RejectRole);
        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        return clicked == retry       ? ecRetry
               : clicked == ignore    ? ecIgnore
               : clicked == ignoreAll ? ecIgnoreAll
               : clicked == cancel    ? ecCancel
                                      : ecClosed;
    };
    // No is the default button, so a hasty Enter does not start an export.
    Confirm = [this](const QString& iText) {
        return QMessageBox::question(this, QString(), iText, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    ChooseColor = [this](const QColor& iInitial) { return QColorDialog::getColor(iInitial, this); };
    // The auto-close mode arrives as a plain int and is turned back into TAutoClose here.
    // RunOperation's callers pass acNoErrors for quick edits and acNever for loudness analysis and
    // exports.
    MakeProgress = [this](const QString& iTitle, int iAutoClose) -> TRef<IProgressIndicator> {
        return MakeRef<TProgressFormIndicator>(this, true, TAutoClose(iAutoClose), iTitle, nullptr, Instance());
    };
}

TMassEditItemForm::~TMassEditItemForm()
{
    // The colour dialog's own colours are kept for the next time.
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        // "ColorA=BBGGRR" ..., as the colour dialogs keep them.
        QStringList colors;
        // Slots get the letters A to P, hence the bound of 16. The mask keeps the low 24 bits, so
        // the number fits its six padded digits: pure red is written as "ColorA=0000FF", since
        // blue comes first.
        for (int index = 0; index < QColorDialog::customCount() && index < 16; ++index)
            colors.append(QStringLiteral("Color%1=%2")
                              .arg(QChar(u'A' + index))
                              .arg(QStringLiteral("%1").arg(QColorToTColor(QColorDialog::customColor(index)) & 0xFFFFFF,
                                                            6, 16, QLatin1Char('0'))
                                       .toUpper()));
        config->WriteString(cPreferences, cSection, cCustomColors, colors.join(u','));
    }
}

// Builds the widgets from top to bottom and wires them. The engine pointers and
// fAllowDatabaseImportExport must be set by now, as they decide which buttons are enabled.
void TMassEditItemForm::BuildControls()
{
    setWindowTitle(Translated("Mass Edit"));
    resize(900, 640);

    // Filled before the tree is created, because the tree takes it in its constructor. It names
    // the column section of this dialog's list.
    const TRef<IStrings> context = MakeRef<TStringsAdapter>();
    context->SetValue(QStringLiteral("ColumnConfigSection"), QStringLiteral("MassEditPlaylist"));
    fTreeView = new TTextPlaylistTreeView(this, Instance(), context.Get());
    fTreeView->UseColumns({colTitle, colArtist});
    fTreeView->SetReadOnly(true);
    fTreeView->SetList(fPlaylist.Get());

    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        // The position in the list decides the slot; the name before "=" is ignored. An entry that
        // is no hex number or lies above FFFFFF is skipped but still uses up its slot, so the
        // colours after it keep their places. QColorDialog's custom colours are static, so they
        // apply to the whole application.
        QStringList colors =
            config->ReadString(cPreferences, cSection, cCustomColors, QString()).split(u',', Qt::SkipEmptyParts);
        if (colors.isEmpty())
            SetDefaultCustomColors(colors);
        for (int index = 0; index < colors.size() && index < QColorDialog::customCount(); ++index) {
            bool valid = false;
            const TColor color = TColor(colors[index].section(u'=', 1).trimmed().toUInt(&valid, 16));
            if (valid && color >= 0 && color <= 0xFFFFFF)
                QColorDialog::setCustomColor(index, TColorToQColor(color));
        }
    }

    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    int row = 0;
    // Adds one grid row: caption, editor, buttons. A null editor leaves the middle column empty,
    // as in the rows that only carry actions. The helper captures the local row counter by
    // reference, so it may be used only while BuildControls runs.
    const auto addRow = [&](const QString& iCaption, QWidget* iEditor, QList<QPushButton*> iButtons) {
        grid->addWidget(new QLabel(iCaption, fields), row, 0);
        if (iEditor)
            grid->addWidget(iEditor, row, 1);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* button : iButtons)
            buttons->addWidget(button);
        buttons->addStretch();
        grid->addLayout(buttons, row, 2);
        ++row;
    };
    // Makes an "Apply" button for one action method. The click handler outlives this function and
    // therefore copies the method pointer; the inner reference capture is fine because Guarded
    // calls it at once.
    const auto apply = [&](void (TMassEditItemForm::*iAction)()) {
        QPushButton* button = NewButton(Translated("Apply"), fields);
        connect(button, &QPushButton::clicked, this, [this, iAction] { Guarded([&] { (this->*iAction)(); }); });
        return button;
    };
    // The same wiring as apply, for buttons with a caption of their own. The caption is passed
    // untranslated and translated here.
    const auto action = [&](const char* iCaption, void (TMassEditItemForm::*iAction)()) {
        QPushButton* button = NewButton(Translated(iCaption), fields);
        connect(button, &QPushButton::clicked, this, [this, iAction] { Guarded([&] { (this->*iAction)(); }); });
        return button;
    };

    fTitleEdit = new QLineEdit(fields);
    addRow(Translated("Title:"), fTitleEdit, {apply(&TMassEditItemForm::ApplyTitle)});
    fArtistEdit = new QLineEdit(fields);
    addRow(Translated("Artist:"), fArtistEdit, {apply(&TMassEditItemForm::ApplyArtist)});
    fEndingEdit = new QLineEdit(fields);
    addRow(Translated("Ending:"), fEndingEdit, {apply(&TMassEditItemForm::ApplyEnding)});
    fTypeCombo = new QComboBox(fields);
    // LoadCommonValues and ApplyType convert between this combo's index and TPlaylistItemType by a
    // plain cast, so the captions must stay in the order of the enum values, starting at zero.
    fTypeCombo->addItems(EnumTable(EnumTypeInfo<TPlaylistItemType>()).Captions({}));
    addRow(Translated("Type:"), fTypeCombo, {apply(&TMassEditItemForm::ApplyType)});
    fCommentEdit = new QPlainTextEdit(fields);
    fCommentEdit->setMaximumHeight(60);
    addRow(Translated("Comment:"), fCommentEdit, {apply(&TMassEditItemForm::ApplyComment)});

    auto* attribute = new QWidget(fields);
    auto* attributeLayout = new QHBoxLayout(attribute);
    attributeLayout->setContentsMargins(0, 0, 0, 0);
    fAttributeNameCombo = new QComboBox(attribute);
    fAttributeNameCombo->setEditable(true);
    fAttributeNameCombo->setMaxVisibleItems(32);
    // Opening the list fetches the suggestions, which can involve a database request. Guarded
    // turns a failure into a message box, after which the popup still opens.
    fAttributeValueCombo = new TSuggestingComboBox(attribute, [this] { Guarded([&] { AttributeValueSuggestions(); }); });
    fAttributeValueCombo->setEditable(true);
    fAttributeValueCombo->setMaxVisibleItems(32);
    attributeLayout->addWidget(fAttributeNameCombo, 1);
    attributeLayout->addWidget(fAttributeValueCombo, 1);
    // Kept in a member because the button follows the name field: it is enabled only while a name
    // is entered.
    fApplyAttributeButton = apply(&TMassEditItemForm::ApplyAttribute);
    addRow(Translated("Set Attribute:"), attribute, {fApplyAttributeButton});
    // Suggestions belong to one attribute name, so a changed name drops both the list and the
    // typed value. The next opening of the list fills it for the new name.
    connect(fAttributeNameCombo, &QComboBox::editTextChanged, this, [this](const QString& iText) {
        fAttributeValueCombo->clear();
        fAttributeValueCombo->setEditText(QString());
        fApplyAttributeButton->setEnabled(!iText.isEmpty());
    });

    auto* color = new QWidget(fields);
    auto* colorLayout = new QHBoxLayout(color);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    fColorSwatch = new QToolButton(color);
    fColorSwatch->setFixedSize(48, 22);
    // Choosing a colour only updates the swatch and the stored choice. The items change when this
    // row's Apply runs ApplyColor.
    connect(fColorSwatch, &QToolButton::clicked, this, [this] { Guarded([&] { ChooseColorInteractive(); }); });
    fResetColorButton = NewButton(Translated("Reset"), color);
    fResetColorButton->setEnabled(false);
    connect(fResetColorButton, &QPushButton::clicked, this, [this] { ResetColor(); });
    colorLayout->addWidget(fColorSwatch);
    colorLayout->addWidget(fResetColorButton);
    colorLayout->addStretch();
    addRow(Translated("Color:"), color, {apply(&TMassEditItemForm::ApplyColor)});

    fAmplificationEdit = new QSpinBox(fields);
    fAmplificationEdit->setRange(-100, 100);
    fAmplificationEdit->setValue(0);
    addRow(Translated("Amplification (dB):"), fAmplificationEdit, {apply(&TMassEditItemForm::ApplyAmplification)});

    addRow(Translated("Duration:"), nullptr, {action("Determine", &TMassEditItemForm::DetermineDurations)});
    // Kept as a list so that the four buttons can be enabled or disabled together below, depending
    // on whether an auto cue engine was found.
    fAutoCueButtons = {action("Cue In", &TMassEditItemForm::AutoCueIn), action("Fade Out", &TMassEditItemForm::AutoFadeOut),
                       action("Cue Out", &TMassEditItemForm::AutoCueOut), action("All", &TMassEditItemForm::AutoCueAll)};
    addRow(Translated("Auto Cue:"), nullptr, fAutoCueButtons);
    fLoudnessButton = action("Loudness", &TMassEditItemForm::AnalyzeLoudness);
    fNormalizeButton = action("Normalize", &TMassEditItemForm::Normalize);
    addRow(QString(), nullptr, {fLoudnessButton, fNormalizeButton});
    QPushButton* rereadDatabase = action("Database", &TMassEditItemForm::RereadDatabase);
    addRow(Translated("Re-read:"), nullptr,
           {action("File Tag", &TMassEditItemForm::RereadFileTag), action("KMD", &TMassEditItemForm::RereadKMD),
            rereadDatabase});
    QPushButton* exportDatabase = action("Database", &TMassEditItemForm::ExportToDatabase);
    addRow(Translated("Export:"), nullptr,
           {action("File Tag", &TMassEditItemForm::ExportToFileTag), action("KMD", &TMassEditItemForm::ExportToKMD),
            exportDatabase});
    fDatabaseButtons = {rereadDatabase, exportDatabase};
    grid->setRowStretch(row, 1);

    for (QPushButton* button : std::as_const(fDatabaseButtons))
        button->setEnabled(fAllowDatabaseImportExport);
    // The analyzer made in the constructor serves here as the test for whether normalizing is
    // offered. The Loudness button stays enabled, and AnalyzeLoudness creates its own analyzer
    // when clicked.
    fNormalizeButton->setEnabled(fLoudnessAnalyzer != nullptr);
    for (QPushButton* button : std::as_const(fAutoCueButtons))
        button->setEnabled(fAutoCueEngine != nullptr);

    auto* buttons = new QDialogButtonBox(this);
    fOKButton = buttons->addButton(QDialogButtonBox::Ok);
    fOKButton->setDefault(true);
    // OK stays disabled until an operation has gone through without being cancelled, or until
    // Normalize has run. Before that there is nothing to accept.
    fOKButton->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Accept and reject only give the dialog its result for whoever opened it; the edits are
    // already in the items by then.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(fTreeView);
    splitter->addWidget(fields);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
}

// Prefills each field with the value all items share, or leaves it empty when they differ, and
// collects the attribute names for the combo.
void TMassEditItemForm::LoadCommonValues()
{
    QStringList names;
    if (fPlaylist) {
        const TReadScope read(*fPlaylist);
        for (int index = 0; index < fPlaylist->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = fPlaylist->GetItem(index);
            // The first item sets the fields and the others can only clear them. With titles "A",
            // "B", "A" the second clears the field, and the third differs from the empty text and
            // clears it again, so a mixed field stays empty whatever follows.
            if (index == 0) {
                fTitleEdit->setText(item->GetTitle());
                fArtistEdit->setText(item->GetArtist());
                fEndingEdit->setText(item->GetEndType());
                fTypeCombo->setCurrentIndex(int(item->GetItemType()));
            } else {
                if (fTitleEdit->text() != item->GetTitle())
                    fTitleEdit->clear();
                if (fArtistEdit->text() != item->GetArtist())
                    fArtistEdit->clear();
                if (fEndingEdit->text() != item->GetEndType())
                    fEndingEdit->clear();
                // For the type, pitUnknown plays the part of the empty text: once two items
                // differ, the combo shows it and stays there.
                if (fTypeCombo->currentIndex() != int(item->GetItemType()))
                    fTypeCombo->setCurrentIndex(int(pitUnknown));
            }
            const TRef<IStrings> attributes = item->GetAttributes();
            for (int k = 0; attributes && k < attributes->GetCount(); ++k)
                names.append(attributes->GetName(k));
        }
    }
    // (An instance without a list of its own has nothing to combine.)
    if (Instance() && Instance()->GetStandardAttributes())
        if (const TRef<IStandardAttributeList> standard = GetCombinedStandardAttributes(Instance(), fDBAccess.Get()))
            names += standard->GetNames()->ToStringArray();
    // Names come from several items and from the standard lists, so duplicates are normal. Empty
    // ones go too, since an empty name cannot be applied.
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    fAttributeNameCombo->addItems(names);
    // Adding entries to an empty combo makes Qt select the first one, which would look like a
    // choice by the user. The index and the text are therefore reset.
    fAttributeNameCombo->setCurrentIndex(-1);
    fAttributeNameCombo->setEditText(QString());
    fAttributeValueCombo->setEditText(QString());
    // Has to be done explicitly: with no names at all the edit text never changes, editTextChanged
    // never fires, and the button would keep its initial enabled state.
    fApplyAttributeButton->setEnabled(false);
}

// Reads the combo rather than a separate list. By default an editable QComboBox also adds a text
// confirmed with Enter, so names typed by the user can appear here.
QStringList TMassEditItemForm::AttributeNames() const
{
    QStringList result;
    for (int index = 0; index < fAttributeNameCombo->count(); ++index)
        result.append(fAttributeNameCombo->itemText(index));
    return result;
}

// Fills the value combo for the current name and returns the same list. Standard and database
// values are fetched once per name and kept in fAttributeValues; the values found in the playlist
// are merged in on each call.
QStringList TMassEditItemForm::AttributeValueSuggestions()
{
    // Both texts are read first, because clear() below also empties the edit field.
    const QString name = fAttributeNameCombo->currentText();
    const QString typed = fAttributeValueCombo->currentText();
    fAttributeValueCombo->clear();
    if (name.isEmpty())
        return {};
    auto cached = fAttributeValues.find(name);
    if (cached == fAttributeValues.end()) {
        // Collected in a local list and stored only at the end, so that an exception from the
        // request makes the next opening try again.
        QStringList values;
        // Only the two drop-down kinds contribute predefined values; other kinds add nothing from
        // this source.
        if (const TRef<IStandardAttributeList> standard = GetAllStandardAttributes(Instance()))
            if (const TRef<IStandardAttribute> attribute = standard->FindByName(name))
                if (attribute->GetKind() == akDropDown || attribute->GetKind() == akDropDownList)
                    AddValues(values, attribute->GetValues()->ToStringArray());
        if (fDBAccess) {
            const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
            parameters->Add(QStringLiteral("attributevalues"));
            parameters->Add(QStringLiteral("name=") + name);
            // A failure leaves no entry behind and goes to the caller.
            const TRef<IPersistentStorage> reply = fDBAccess->ProcessRequestForStation(
                QStringLiteral("GET"), QStringLiteral("/items"), fDBAccess->GetDefaultStation(), parameters.Get(),
                nullptr, nullptr);
            if (reply && reply->GetType() == ptArray) {
                const TRef<IPersistentArray> array = reply->AsArray();
                QStringList known;
                // The reply is the database's: only so many values fill the list.
                const int count = std::min(array->GetCount(), cMaxAttributeValues);
                for (int k = 0; k < count; ++k) {
                    const TRef<IPersistentStorage> entry = array->GetItem(k);
                    // A string entry is taken without quotes, anything else as its JSON text, so
                    // the number 12 shows up as 12.
                    known.append(entry->GetType() == ptString ? entry->AsString()->GetValue()
                                                              : entry->AsJSon(false, false));
                }
                AddValues(values, known);
            }
        }
        cached = fAttributeValues.insert(name, values);
    }
    // Gathered afresh each time because ApplyAttribute may have changed the items since the last
    // opening. The name is looked up first, so an item without the attribute does not add an empty
    // suggestion.
    QStringList current;
    if (fPlaylist) {
        const TReadScope read(*fPlaylist);
        for (int index = 0; index < fPlaylist->GetCount(); ++index)
            if (const TRef<IStrings> attributes = fPlaylist->GetItem(index)->GetAttributes())
                if (attributes->IndexOfName(name) >= 0)
                    current.append(attributes->GetValue(name));
    }
    // Merges into the cached entry itself, so values seen in the playlist earlier remain
    // suggestions even after the items were given another value.
    AddValues(*cached, current);
    fAttributeValueCombo->addItems(*cached);
    // Clearing and refilling the combo altered its edit text; this puts back what the user had
    // typed.
    fAttributeValueCombo->setEditText(typed);
    return *cached;
}

// ---- running ----

bool TMassEditItemForm::RunOperation(const QString& iTitle, int iAutoClose, const TItemOperation& iOperation)
{
    // Runs the given function on each item, in playlist order, and tells whether the run got to
    // the end. Without a playlist it returns false and leaves OK as it is. An empty playlist
    // counts as a completed run.
    if (!fPlaylist)
        return false;
    // The items are copied out so that the read scope is closed before any of them is changed. The
    // references keep them alive, and the indices stay valid even if the playlist changes during
    // the run.
    QList<TRef<IPlaylistItem>> items;
    {
        const TReadScope read(*fPlaylist);
        for (int index = 0; index < fPlaylist->GetCount(); ++index)
            items.append(fPlaylist->GetItem(index));
    }
    bool cancelled = false;
    bool ignoreAll = false;
    {
        TRef<IProgressIndicator> progress = MakeProgress ? MakeProgress(iTitle, iAutoClose) : nullptr;
        // MakeProgress may be unset or return null. The pointer is used without a test from here
        // on, so this call has to come first.
        EnsureProgressIndicator(progress);
        const TRef<IProgressIndicatorAccess> steps = progress->StartProgressWithCount(items.size(), rmNumber);
        // One update scope spans the whole run, including the time an error question is open.
        // Declared last, it ends first, before the progress objects are released.
        const TUpdateScope update(*fPlaylist);
        // The loop header does not advance the index; success and the ignore answers do. If item 1
        // of 0 to 2 fails, Ignore moves on to 2, while Retry leaves the index at 1 and runs that
        // item again. Cancel ends the loop, and item 0 keeps its change.
        for (qsizetype index = 0; index < items.size() && !cancelled;) {
            IPlaylistItem* item = items[index].Get();
            const QString title = item->GetTitle();
            try {
                steps->SetCurrentItem(title);
                const TRef<IProgressIndicator> itemProgress = steps->CreateProgressIndicator(title, false, acAlways);
                iOperation(item, itemProgress.Get());
                ++index;
            } catch (const Exception& error) {
                // "Ignore All" holds for this run only; the next operation asks again.
                if (ignoreAll) {
                    ++index;
                    continue;
                }
                // With no AskError set, the first failure cancels the run.
                const TErrorChoice choice =
                    AskError ? AskError(title + QStringLiteral(":\n\n") + error.Message()) : ecCancel;
                switch (choice) {
                case ecIgnore:
                    ++index;
                    break;
                case ecIgnoreAll:
                    ignoreAll = true;
                    ++index;
                    break;
                case ecCancel:
                    cancelled = true;
                    break;
                // Neither answer moves the index, so the same item is run again, and the question
                // returns if it fails once more.
                case ecRetry:
                case ecClosed:
                    break;
                }
            }
        }
    }
    // Items skipped by an ignore answer do not prevent this: only a cancel leaves OK untouched.
    if (!cancelled)
        fOKButton->setEnabled(true);
    return !cancelled;
}

// The outermost frame of most button clicks. Qt does not support exceptions passing through its
// event loop, so errors have to end here. EAbort ends the action silently, other Exception types
// show their message.
void TMassEditItemForm::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        QMessageBox::warning(this, Translated("Error"), error.Message());
    }
}

// Shared by the four text rows: the setter is passed as a member pointer and called on each item.
// Empty text is written as well, so applying a field that is empty because the titles differ
// blanks the title of each item. The text is captured by reference, which holds because
// RunOperation returns only after the last item.
void TMassEditItemForm::SetItemsText(void (IPlaylistItem::*iSetter)(const QString&), const QString& iText)
{
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) { (iItem->*iSetter)(iText); });
}

void TMassEditItemForm::ApplyTitle()
{
    SetItemsText(&IPlaylistItem::SetTitle, fTitleEdit->text());
}

void TMassEditItemForm::ApplyArtist()
{
    SetItemsText(&IPlaylistItem::SetArtist, fArtistEdit->text());
}

void TMassEditItemForm::ApplyEnding()
{
    SetItemsText(&IPlaylistItem::SetEndType, fEndingEdit->text());
}

// LoadCommonValues does not fill the comment field, so it starts out empty even when the items
// have comments.
void TMassEditItemForm::ApplyComment()
{
    SetItemsText(&IPlaylistItem::SetComment, fCommentEdit->toPlainText());
}

void TMassEditItemForm::ApplyType()
{
    // The combo reports -1 when nothing is selected; that is raised to 0, the first type, so the
    // cast below never sees a negative value.
    const int type = std::max(0, fTypeCombo->currentIndex());
    RunOperation(QString(), acNoErrors,
                 [&](IPlaylistItem* iItem, IProgressIndicator*) { iItem->SetItemType(TPlaylistItemType(type)); });
}

void TMassEditItemForm::ApplyAttribute()
{
    // Name and value are read once before the run, so each item gets the same pair. The test
    // repeats the button's rule for calls that do not come from the button.
    const QString name = fAttributeNameCombo->currentText();
    if (name.isEmpty())
        return;
    const QString value = fAttributeValueCombo->currentText();
    RunOperation(QString(), acNoErrors,
                 [&](IPlaylistItem* iItem, IProgressIndicator*) { iItem->GetAttributes()->SetValue(name, value); });
}

void TMassEditItemForm::ChooseColorInteractive()
{
    if (!ChooseColor)
        return;
    // Starts from the colour chosen last, or from white. An invalid result means the dialog was
    // cancelled, and the earlier choice stays.
    const QColor chosen = ChooseColor(fColorChosen ? TColorToQColor(TColor(fChosenColor)) : QColor(Qt::white));
    if (!chosen.isValid())
        return;
    fChosenColor = quint32(QColorToTColor(chosen));
    fColorChosen = true;
    fColorSet = true;
    PaintSwatch(*fColorSwatch, chosen);
    fResetColorButton->setEnabled(true);
}

// Only forgets the choice and clears the swatch; the items keep their colours until Apply is
// pressed.
void TMassEditItemForm::ResetColor()
{
    fColorChosen = false;
    fColorSet = true;
    PaintSwatch(*fColorSwatch, QColor());
    fResetColorButton->setEnabled(false);
}

void TMassEditItemForm::ApplyColor()
{
    // Nothing chosen yet, or Reset: the items lose their own colour.
    const TColor color = fColorChosen ? TColor(fChosenColor) : clNone;
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) { iItem->SetColor(color); });
}

void TMassEditItemForm::ApplyAmplification()
{
    const double gain = fAmplificationEdit->value();
    // Items that cannot be played are passed over quietly and still count as done.
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) {
        if (iItem->IsPlayable())
            iItem->SetAmplification(gain);
    });
}

// Has each file item's metadata handler read the duration. Items that are not files are skipped,
// while a file without a handler raises an error and so leads to the question in RunOperation.
void TMassEditItemForm::DetermineDurations()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        if (!file || !factory)
            return;
        const TRef<IMetadataHandler> handler = factory->CreateMetadataHandler(file.Get());
        if (!handler)
            throw EMessage(Translated("No metadata handler for this file"));
        // Only the duration is requested, with an empty set of cue points. Both variables are made
        // anew per item, so nothing the handler leaves in them reaches the next file.
        TMetadataParts parts{mpDuration};
        TCuePositionTypes cues;
        handler->ReadDurationEx(parts, cues);
    });
}

// Common path of the four auto cue buttons. The wanted cue points travel as a bit mask and become
// a set again here. Items that are not files are skipped.
void TMassEditItemForm::AutoCue(quint32 iTypes)
{
    if (!fAutoCueEngine)
        return;
    const TCuePositionTypes types = TCuePositionTypes::FromMask(iTypes);
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) {
        if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem))
            fAutoCueEngine->PerformAutoCueSelective(file.Get(), types, true);
    });
}

void TMassEditItemForm::AutoCueIn()
{
    AutoCue(TCuePositionTypes{ptCueIn}.Mask());
}

void TMassEditItemForm::AutoFadeOut()
{
    AutoCue(TCuePositionTypes{ptFadeOut}.Mask());
}

void TMassEditItemForm::AutoCueOut()
{
    AutoCue(TCuePositionTypes{ptCueOut}.Mask());
}

// Passes all three cue points in one mask, so the engine is called once per file instead of in
// three separate runs.
void TMassEditItemForm::AutoCueAll()
{
    AutoCue(TCuePositionTypes{ptCueIn, ptFadeOut, ptCueOut}.Mask());
}

void TMassEditItemForm::AnalyzeLoudness()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        return;
    // Fails before any window opens when no analyzer class is registered.
    const TRef<ILoudnessAnalyzer> analyzer =
        QueryForced<ILoudnessAnalyzer>(factory->CreateObject(ILoudnessAnalyzer::InterfaceID(), 0));
    RunOperation(Translated("Analyze loudness"), acNever, [&](IPlaylistItem* iItem, IProgressIndicator* iProgress) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        if (!file)
            return;
        // The levels are stored only after AnalyzeFile has returned. If it throws, the item keeps
        // its former levels and RunOperation asks how to go on.
        const TRef<IFileData> data = file->CreateFileData(apAnalyze);
        TLoudnessInfo info;
        analyzer->AnalyzeFile(data.Get(), info, iProgress);
        file->SetLevel(ltPeak, info.Levels[ltPeak]);
        file->SetLevel(ltTruePeak, info.Levels[ltTruePeak]);
        file->SetLevel(ltLoudness, info.Levels[ltLoudness]);
    });
}

// Ignores RunOperation's result on purpose and enables OK itself, unlike the other operations.
void TMassEditItemForm::Normalize()
{
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator* iProgress) {
        if (iItem->IsFile())
            NormalizeFileItem(Instance(), iItem, iProgress);
    });
    // What was normalized before a cancel stays normalized.
    fOKButton->setEnabled(true);
}

// Reads the metadata again from the file's own tags, replacing unsaved edits wherever the tags
// supply a value.
void TMassEditItemForm::RereadFileTag()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        if (!file || !factory)
            return;
        // The database and its ID are remembered and put back after reading, so the item still
        // points to its record. RereadDatabase and ExportToDatabase find the record by these two
        // values.
        const QString database = iItem->GetDatabase();
        const QString databaseID = iItem->GetDatabaseID();
        const TRef<IMetadataHandler> handler = factory->CreateMetadataHandler(file.Get());
        if (handler) {
            // Asks for all eight low bits of the parts and one bit per cue position type; a count
            // of 3 would give (1 << 3) - 1 = 7, binary 111. The custom tag is read first, and the
            // native read gets the same two variables in the state the first call left them.
            TMetadataParts parts = TMetadataParts::FromMask(0xFF);
            TCuePositionTypes cues = TCuePositionTypes::FromMask((1u << cCuePositionCount) - 1);
            handler->ReadCustomTagEx(parts, cues);
            handler->ReadNativeTagsEx(parts, cues);
        }
        iItem->SetDatabase(database);
        iItem->SetDatabaseID(databaseID);
    });
}

void TMassEditItemForm::RereadKMD()
{
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        if (!file)
            return;
        // The link to the database record is kept across LoadKMD in the same way as in
        // RereadFileTag.
        const QString database = iItem->GetDatabase();
        const QString databaseID = iItem->GetDatabaseID();
        file->LoadKMD();
        iItem->SetDatabase(database);
        iItem->SetDatabaseID(databaseID);
    });
}

// Fetches a new item from the database and copies its content into the existing one, so the
// playlist keeps the same object. Items whose database is not found, or for which no stored item
// comes back, stay unchanged without an error.
void TMassEditItemForm::RereadDatabase()
{
    IDatabaseList* databases = Instance() ? Instance()->GetDatabases() : nullptr;
    RunOperation(QString(), acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) {
        const TRef<IDatabase> database = databases ? databases->FindByUniqueID(iItem->GetDatabase()) : nullptr;
        if (!database)
            return;
        const TRef<IPlaylistItem> stored = database->CreatePlaylistItem(iItem->GetDatabaseID());
        if (stored)
            iItem->Assign(stored.Get());
    });
}

// Common frame of the three exports. A failure is written to the item's progress entry instead of
// reaching RunOperation, so no question appears and the item counts as done. When Confirm is not
// set, the export starts without asking.
void TMassEditItemForm::Export(const QString& iTitle, const std::function<void(IPlaylistItem* iItem)>& iExport)
{
    if (Confirm && !Confirm(Translated("Export metadata for all selected items?")))
        return;
    RunOperation(iTitle, acNever, [&](IPlaylistItem* iItem, IProgressIndicator* iProgress) {
        // EnsureProgressIndicator works on a reference it can replace, so the raw pointer is
        // wrapped first.
        TRef<IProgressIndicator> progress(iProgress);
        EnsureProgressIndicator(progress);
        const TRef<IProgressIndicatorAccess> entry = progress->StartProgress();
        try {
            iExport(iItem);
            entry->SetResult(Translated("OK"));
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& error) {
            // Listed in the window; the run goes on.
            entry->SetError(error.Message());
        }
    });
}

// Here an item that is not a file raises an error, where the editing operations skip it, so that
// the export's list accounts for each item.
void TMassEditItemForm::ExportToFileTag()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    Export(Translated("Export to File Tag"), [&](IPlaylistItem* iItem) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        if (!file)
            throw EMessage(Translated("not a file"));
        // A missing factory is treated like a missing handler and gives the same message.
        const TRef<IMetadataHandler> handler = factory ? factory->CreateMetadataHandler(file.Get()) : nullptr;
        if (!handler)
            throw EMessage(Translated("Writing file tag not supported for this file type or location."));
        handler->WriteCustomTag();
    });
}

void TMassEditItemForm::ExportToKMD()
{
    Export(Translated("Export to KMD File"), [&](IPlaylistItem* iItem) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        if (!file)
            throw EMessage(Translated("not a file"));
        file->SaveKMD();
    });
}

// Saves each item to the database it names. An item whose database is not found is listed with an
// error, whereas RereadDatabase passes over it.
void TMassEditItemForm::ExportToDatabase()
{
    IDatabaseList* databases = Instance() ? Instance()->GetDatabases() : nullptr;
    Export(Translated("Export Metadata"), [&](IPlaylistItem* iItem) {
        const TRef<IDatabase> database = databases ? databases->FindByUniqueID(iItem->GetDatabase()) : nullptr;
        if (!database)
            throw EMessage(Translated("not from a database"));
        database->SavePlaylistItem(iItem);
    });
}
