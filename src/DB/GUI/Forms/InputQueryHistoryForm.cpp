/*
 * Asks for one line of text and remembers the answers in the configuration. The form fills its
 * combo box from the saved section when it is created, and accept writes the whole reordered list
 * back before the dialog closes. InputQueryWithHistory wraps this in a single call, and
 * QueryNewStreamURL builds on that for stream items. Without a configuration the prompt still
 * works but has no history.
 */
#include "DB/GUI/Forms/InputQueryHistoryForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TInputQueryHistoryForm, [](TClassInfoBuilder<TInputQueryHistoryForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");

IConfiguration* ConfigOf(IInstanceData* iInstance) { return iInstance ? iInstance->GetConfig() : nullptr; }

} // namespace

TInputQueryHistoryForm::TInputQueryHistoryForm(QWidget* iOwner, const QString& iDefaultValue, const QString& iPrompt,
                                               const QString& iFormCaption, const QString& iPreferencesSection,
                                               IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fPreferencesSection(iPreferencesSection)
{
    setWindowFlag(Qt::Tool);
    setWindowTitle(iFormCaption);
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(iPrompt + u':', this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    cbValue = new QComboBox(this);
    cbValue->setObjectName(QStringLiteral("cbValue"));
    cbValue->setEditable(true);
    // Stops the combo box from adding typed text to its own list on Enter. accept builds the
    // history from that list and puts the new answer in front itself.
    cbValue->setInsertPolicy(QComboBox::NoInsert);
    cbValue->setMinimumContentsLength(40);
    layout->addWidget(lblPrompt);
    layout->addWidget(cbValue);
    AddOKCancelButtons(this, layout);

    if (IConfiguration* config = ConfigOf(iInstance))
        cbValue->addItems(config->ReadSectionItems(cPreferences, fPreferencesSection)->ToStringArray());
    // The caller's default comes first, then the most recent history entry, then an empty line.
    // The box is editable, so the default need not be one of the entries.
    if (!iDefaultValue.isEmpty())
        cbValue->setEditText(iDefaultValue);
    else if (cbValue->count() > 0)
        cbValue->setEditText(cbValue->itemText(0));
    else
        cbValue->setEditText(QString());
}

TInputQueryHistoryForm::~TInputQueryHistoryForm() = default;

// For an editable combo box this is the text in the edit line, typed or picked.
QString TInputQueryHistoryForm::GetValue() const { return cbValue->currentText(); }

void TInputQueryHistoryForm::accept()
{
    const QString text = GetValue();
    IConfiguration* config = ConfigOf(Instance());
    // An empty answer still closes the dialog with OK; it is just not recorded.
    if (!text.isEmpty() && config) {
        QStringList history;
        for (int index = 0; index < cbValue->count(); ++index)
            history << cbValue->itemText(index);
        const auto same = std::find_if(history.begin(), history.end(), [&](const QString& iEntry) {
            return iEntry.compare(text, Qt::CaseInsensitive) == 0;
        });
        // Erasing before prepending keeps the new spelling: with a, b, c saved, the answer "B"
        // gives B, a, c.
        if (same != history.end())
            history.erase(same);
        history.prepend(text);
        const TRef<TStringsAdapter> items = MakeRef<TStringsAdapter>();
        items->AddStringArray(history);
        config->WriteSectionItems(cPreferences, fPreferencesSection, items.Get());
    }
    TBaseInstanceForm::accept();
}

bool InputQueryWithHistory(IInstanceData* iInstance, IInterface* iContext, const QString& iSection, QString& ioValue,
                           const QString& iPrompt, const QString& iCaption, const TInputQueryShow& iShow)
{
    TInputQueryHistoryForm form(nullptr, ioValue, iPrompt, iCaption, iSection, iContext, iInstance);
    // A replacement function receives the finished form and must return QDialog::Accepted to count
    // as OK; any other result is a cancel.
    const int result = iShow ? iShow(form) : form.exec();
    if (result != QDialog::Accepted)
        return false;
    // An accepted empty text is passed on too, so callers that need a value must check for it.
    ioValue = form.GetValue();
    return true;
}

bool QueryNewStreamURL(IInstanceData* iInstance, IInterface* iContext, IPlaylistItem* iItem,
                       const TInputQueryShow& iShow)
{
    // True means that the caller may go on, which is why an item without a URL to ask for also
    // returns it.
    const TRef<IStreamPlaylistItem> stream = Query<IStreamPlaylistItem>(iItem);
    if (!stream)
        return true;
    // Left empty so that the prompt suggests the last URL entered.
    QString url;
    if (!InputQueryWithHistory(iInstance, iContext, QStringLiteral("StreamURLs"), url, Tr("Enter URL"),
                               Tr("New Stream"), iShow))
        return false;
    stream->SetURL(url);
    return true;
}
