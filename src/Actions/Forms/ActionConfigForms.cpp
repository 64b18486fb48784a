#include "Actions/Forms/ActionConfigForms.h"

#include "Actions/ActionListIntf.h"
#include "Actions/DownloadFileAction.h"
#include "Actions/DownloadFileTypes.h"
#include "Actions/ExecuteCommandAction.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "Actions/Forms/ComPortActionConfigForm.h"
#include "Actions/Forms/DatabaseActionConfigForms.h"
#include "Actions/Forms/MixerActionConfigForm.h"
#include "Actions/PlaylistActions.h"
#include "Actions/SendEmailAction.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QListWidget* CheckList(const QStringList& iCaptions, QWidget* iParent)
{
    auto* list = new QListWidget(iParent);
    for (const QString& caption : iCaptions) {
        auto* item = new QListWidgetItem(caption, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

template <class E>
void LoadCheckList(QListWidget* iList, TSet<E> iSet)
{
    for (int row = 0; row < iList->count(); ++row)
        iList->item(row)->setCheckState(iSet.Contains(static_cast<E>(row)) ? Qt::Checked : Qt::Unchecked);
}

template <class E>
TSet<E> SavedCheckList(const QListWidget* iList)
{
    TSet<E> set;
    for (int row = 0; row < iList->count(); ++row) {
        if (iList->item(row)->checkState() == Qt::Checked)
            set.Include(static_cast<E>(row));
    }
    return set;
}

QSpinBox* SpinBox(int iMinimum, int iMaximum, QWidget* iParent)
{
    auto* edit = new QSpinBox(iParent);
    edit->setRange(iMinimum, iMaximum);
    return edit;
}

} // namespace

QList<TClass> ActionFormClasses()
{
    return {ClassOf<TBaseActionConfigForm>(),           ClassOf<TBaseFileActionConfigForm>(),
            ClassOf<TPlaylistActionConfigForm>(),       ClassOf<TExecuteCommandActionConfigForm>(),
            ClassOf<TDownloadFileActionConfigForm>(), ClassOf<TSendEmailActionConfigForm>(),
            ClassOf<TURLActionConfigForm>(),
            ClassOf<TStreamActionConfigForm>(), ClassOf<TActionCommandConfigForm>(),
            ClassOf<TActionListActionConfigForm>(), ClassOf<TActionsCueDataItemConfigForm>(),
            ClassOf<TComPortActionConfigForm>(), ClassOf<TMixerActionConfigForm>(),
            ClassOf<TDatabaseActionConfigForm>(), ClassOf<TBaseDBActionConfigForm>(),
            ClassOf<TDBGeneratePlaylistsActionConfigForm>(), ClassOf<TDatabasePlaylistActionConfigForm>()};
}

// ---- TBaseActionConfigForm ----

KV_DEFINE_CLASS(TBaseActionConfigForm, [](TClassInfoBuilder<TBaseActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAction::InterfaceID()));
    b.Field("fTitleEdit", &TBaseActionConfigForm::fTitleEdit, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
    b.Field("fRetryCountEdit", &TBaseActionConfigForm::fRetryCountEdit,
            LinkToAttribute(QStringLiteral("RetryCount"), QString(), 0));
    b.Field("fRetryDelayEdit", &TBaseActionConfigForm::fRetryDelayEdit,
            LinkToAttribute(QStringLiteral("RetryDelay"), QString(), 0));
})

TBaseActionConfigForm::TBaseActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    layout->addWidget(fTabs);
    fOptionsPage = new QWidget(fTabs);
    auto* options = new QVBoxLayout(fOptionsPage);
    fOptionList = new QListWidget(fOptionsPage);
    for (const QString& caption : EnumTable(EnumTypeInfo<TActionOption>()).Captions({})) {
        auto* item = new QListWidgetItem(caption, fOptionList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    options->addWidget(fOptionList);
    auto* timeGroup = new QGroupBox(Translated("Time Adjustment"), fOptionsPage);
    auto* timeLayout = new QHBoxLayout(timeGroup);
    timeLayout->addWidget(new QLabel(Translated("While executing the action, adjust the internal clock by"), timeGroup));
    fTimeOffsetEdit = new QTimeEdit(timeGroup);
    fTimeOffsetEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timeLayout->addWidget(fTimeOffsetEdit);
    fForwardButton = new QRadioButton(Translated("forward"), timeGroup);
    fBackwardButton = new QRadioButton(Translated("backward"), timeGroup);
    fForwardButton->setChecked(true);
    timeLayout->addWidget(fForwardButton);
    timeLayout->addWidget(fBackwardButton);
    options->addWidget(timeGroup);
    auto* form = new QFormLayout;
    fPlaylistCombo = new QComboBox(fOptionsPage);
    form->addRow(Translated("Affected Playlist"), fPlaylistCombo);
    fTitleEdit = new QLineEdit(fOptionsPage);
    form->addRow(Translated("Custom Title"), fTitleEdit);
    fRetryCountEdit = SpinBox(0, 100, fOptionsPage);
    form->addRow(Translated("Number of attempts:"), fRetryCountEdit);
    fRetryDelayEdit = SpinBox(0, 3600, fOptionsPage);
    form->addRow(Translated("Delay between attempts:"), fRetryDelayEdit);
    options->addLayout(form);
    fTabs->addTab(fOptionsPage, Translated("Options"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TBaseActionConfigForm::~TBaseActionConfigForm() = default;

void TBaseActionConfigForm::AddPage(QWidget* iPage, const QString& iCaption)
{
    fTabs->insertTab(fTabs->indexOf(fOptionsPage), iPage, iCaption);
    fTabs->setCurrentIndex(0);
}

void TBaseActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IAction> action = QueryForced<IAction>(iObject);
    const TActionOptions options = action->GetOptions();
    for (int row = 0; row < fOptionList->count(); ++row)
        fOptionList->item(row)->setCheckState(options.Contains(static_cast<TActionOption>(row)) ? Qt::Checked
                                                                                               : Qt::Unchecked);
    setWindowTitle(Translated("Configure Action - %1").arg(action->GetCaption()));

    // |offset| as a time of day; a day or more cannot be shown and is capped.
    const qint32 offset = action->GetTimeOffset();
    const qint64 magnitude = std::min<qint64>(std::abs(qint64(offset)), 86399);
    fBackwardButton->setChecked(offset < 0);
    fForwardButton->setChecked(offset >= 0);
    fTimeOffsetEdit->setTime(QTime(0, 0).addSecs(int(magnitude)));

    fPlaylistCombo->clear();
    fPlaylistCombo->addItem(Translated("Default playlist"), -1);
    const int count = std::clamp(Instance() ? Instance()->GetPlayoutConfig().PlaybackControlCount : 0, 0,
                                 cMaxPlaylistCount);
    for (int p = 1; p <= count; ++p)
        fPlaylistCombo->addItem(Translated("Playlist %1").arg(p), p - 1);
    // A playlist beyond the configured ones gets an entry of its own, so
    // saving keeps it rather than storing "no selection".
    const qint32 playlist = action->GetPlaylist();
    int index = fPlaylistCombo->findData(playlist);
    if (index < 0 && playlist >= 0) {
        fPlaylistCombo->addItem(Translated("Playlist %1").arg(qint64(playlist) + 1), playlist);
        index = fPlaylistCombo->count() - 1;
    }
    fPlaylistCombo->setCurrentIndex(std::max(index, 0));
}

void TBaseActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    TActionOptions options;
    for (int row = 0; row < fOptionList->count(); ++row) {
        if (fOptionList->item(row)->checkState() == Qt::Checked)
            options.Include(static_cast<TActionOption>(row));
    }
    const TRef<IAction> action = QueryForced<IAction>(iObject);
    action->SetOptions(options);
    // Whole seconds of the picker (it shows no fractions, so no rounding is left).
    const qint32 seconds = qint32(QTime(0, 0).secsTo(fTimeOffsetEdit->time()));
    action->SetTimeOffset(fBackwardButton->isChecked() ? -seconds : seconds);
    action->SetPlaylist(fPlaylistCombo->currentIndex() < 0 ? -1 : fPlaylistCombo->currentData().toInt());
}

// ---- TBaseFileActionConfigForm ----

KV_DEFINE_CLASS(TBaseFileActionConfigForm, [](TClassInfoBuilder<TBaseFileActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseFileAction::InterfaceID()));
    b.Field("fFilenameEdit", &TBaseFileActionConfigForm::fFilenameEdit,
            LinkToAttribute(QStringLiteral("Filename"), QString(), 0));
})

TBaseFileActionConfigForm::TBaseFileActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    fGeneralPage = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(fGeneralPage);
    auto* group = new QGroupBox(Translated("Filename"), fGeneralPage);
    auto* row = new QHBoxLayout(group);
    fFilenameEdit = new QLineEdit(group);
    auto* browse = new QPushButton(QStringLiteral("..."), group);
    row->addWidget(fFilenameEdit);
    row->addWidget(browse);
    layout->addWidget(group);
    AddPage(fGeneralPage, Translated("General"));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, QString(), fFilenameEdit->text());
        if (!name.isEmpty())
            fFilenameEdit->setText(name);
    });
}

TBaseFileActionConfigForm::~TBaseFileActionConfigForm() = default;

// ---- TPlaylistActionConfigForm ----

KV_DEFINE_CLASS(TPlaylistActionConfigForm, [](TClassInfoBuilder<TPlaylistActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IPlaylistAction::InterfaceID()));
})

TPlaylistActionConfigForm::TPlaylistActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseFileActionConfigForm(iOwner, iContext, iInstance)
{
    auto* layout = static_cast<QVBoxLayout*>(GeneralPage()->layout());
    auto* format = new QGroupBox(Translated("File Format"), GeneralPage());
    fFormatCombo = new QComboBox(format);
    fFormatCombo->setMaxVisibleItems(24);
    fFormatCombo->addItem(Translated("(automatic)"));
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr) {
        for (const TRef<IFactoryClass>& importer : factory->GetClasses(IPlaylistImporter::InterfaceID())) {
            fFormatIDs.append(importer->GetClassID());
            fFormatCombo->addItem(importer->GetClassDescription());
        }
    }
    (new QVBoxLayout(format))->addWidget(fFormatCombo);
    layout->addWidget(format);
    auto* tasks = new QGroupBox(Translated("Import Tasks for Unknown Files"), GeneralPage());
    fTaskList = CheckList(EnumTable(EnumTypeInfo<TFileImportTask>()).Captions({}), tasks);
    (new QVBoxLayout(tasks))->addWidget(fTaskList);
    layout->addWidget(tasks);
    auto* options = new QGroupBox(Translated("Options"), GeneralPage());
    fPlaylistOptionList =
        CheckList(EnumTable(EnumTypeInfo<PlaylistAction::TPlaylistActionOption>()).Captions({}), options);
    (new QVBoxLayout(options))->addWidget(fPlaylistOptionList);
    layout->addWidget(options);
}

TPlaylistActionConfigForm::~TPlaylistActionConfigForm() = default;

void TPlaylistActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseFileActionConfigForm::DoLoad(iObject);
    const TRef<IPlaylistAction> action = QueryForced<IPlaylistAction>(iObject);
    // An importer that is no longer there shows as automatic.
    fFormatCombo->setCurrentIndex(int(fFormatIDs.indexOf(action->GetFileFormat())) + 1);
    LoadCheckList(fTaskList, action->GetFileImportTasks());
    LoadCheckList(fPlaylistOptionList, action->GetPlaylistOptions());
}

void TPlaylistActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseFileActionConfigForm::DoSave(iObject);
    const TRef<IPlaylistAction> action = QueryForced<IPlaylistAction>(iObject);
    const int format = fFormatCombo->currentIndex();
    action->SetFileFormat(format > 0 ? fFormatIDs.value(format - 1) : QString());
    action->SetFileImportTasks(SavedCheckList<TFileImportTask>(fTaskList));
    action->SetPlaylistOptions(SavedCheckList<PlaylistAction::TPlaylistActionOption>(fPlaylistOptionList));
}

// ---- TExecuteCommandActionConfigForm ----

KV_DEFINE_CLASS(TExecuteCommandActionConfigForm, [](TClassInfoBuilder<TExecuteCommandActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IExecuteCommandAction::InterfaceID()));
    b.Field("fCommandCombo", &TExecuteCommandActionConfigForm::fCommandCombo,
            LinkToAttribute(QStringLiteral("Command"), QString(), 0));
})

TExecuteCommandActionConfigForm::TExecuteCommandActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* form = new QFormLayout(page);
    fCommandCombo = new QComboBox(page);
    fCommandCombo->setEditable(true);
    fCommandCombo->setMaxVisibleItems(20);
    if (iInstance) {
        if (const TRef<IStrings> commands = iInstance->GetCommandList())
            fCommandCombo->addItems(commands->ToStringArray());
    }
    form->addRow(Translated("Command:"), fCommandCombo);
    AddPage(page, Translated("Action"));
}

TExecuteCommandActionConfigForm::~TExecuteCommandActionConfigForm() = default;

// ---- TSendEmailActionConfigForm ----

KV_DEFINE_CLASS(TSendEmailActionConfigForm, [](TClassInfoBuilder<TSendEmailActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISendEmailAction::InterfaceID()));
    b.Field("fRecipientEdit", &TSendEmailActionConfigForm::fRecipientEdit,
            LinkToAttribute(QStringLiteral("Recipient"), QString(), 0));
    b.Field("fSubjectEdit", &TSendEmailActionConfigForm::fSubjectEdit,
            LinkToAttribute(QStringLiteral("Subject"), QString(), 0));
    b.Field("fBodyEdit", &TSendEmailActionConfigForm::fBodyEdit, LinkToAttribute(QStringLiteral("Body"), QString(), 0));
})

TSendEmailActionConfigForm::TSendEmailActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* form = new QFormLayout(page);
    fRecipientEdit = new QLineEdit(page);
    fRecipientEdit->setPlaceholderText(Translated("(default recipient)"));
    fSubjectEdit = new QLineEdit(page);
    fBodyEdit = new QPlainTextEdit(page);
    form->addRow(Translated("Recipient:"), fRecipientEdit);
    form->addRow(Translated("Subject:"), fSubjectEdit);
    form->addRow(Translated("Body:"), fBodyEdit);
    AddPage(page, Translated("E-mail"));
}

TSendEmailActionConfigForm::~TSendEmailActionConfigForm() = default;

// ---- TDownloadFileActionConfigForm ----

KV_DEFINE_CLASS(TDownloadFileActionConfigForm, [](TClassInfoBuilder<TDownloadFileActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDownloadFileAction::InterfaceID()));
    b.Field("fURLEdit", &TDownloadFileActionConfigForm::fURLEdit, LinkToAttribute(QStringLiteral("URL"), QString(), 0));
    b.Field("fUserEdit", &TDownloadFileActionConfigForm::fUserEdit, LinkToAttribute(QStringLiteral("User"), QString(), 0));
    b.Field("fPasswordEdit", &TDownloadFileActionConfigForm::fPasswordEdit,
            LinkToAttribute(QStringLiteral("Password"), QString(), 0));
    b.Field("fLocalFilenameEdit", &TDownloadFileActionConfigForm::fLocalFilenameEdit,
            LinkToAttribute(QStringLiteral("LocalFilename"), QString(), 0));
    b.Field("fDownloadTypeCombo", &TDownloadFileActionConfigForm::fDownloadTypeCombo,
            LinkToAttribute(QStringLiteral("Type"), QString(), 0));
})

TDownloadFileActionConfigForm::TDownloadFileActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);
    auto* source = new QGroupBox(Translated("Source URL"), page);
    fURLEdit = new QLineEdit(source);
    (new QVBoxLayout(source))->addWidget(fURLEdit);
    layout->addWidget(source);
    auto* login = new QGroupBox(Translated("Authentication (if required)"), page);
    auto* loginForm = new QFormLayout(login);
    fUserEdit = new QLineEdit(login);
    fPasswordEdit = new QLineEdit(login);
    fPasswordEdit->setEchoMode(QLineEdit::Password);
    loginForm->addRow(Translated("User:"), fUserEdit);
    loginForm->addRow(Translated("Password:"), fPasswordEdit);
    layout->addWidget(login);
    auto* target = new QGroupBox(Translated("Destination Filename"), page);
    auto* targetLayout = new QHBoxLayout(target);
    fLocalFilenameEdit = new QLineEdit(target);
    auto* browse = new QPushButton(QStringLiteral("..."), target);
    targetLayout->addWidget(fLocalFilenameEdit);
    targetLayout->addWidget(browse);
    layout->addWidget(target);
    auto* type = new QGroupBox(Translated("Type"), page);
    fDownloadTypeCombo = new QComboBox(type);
    fDownloadTypeCombo->addItems(EnumTable(EnumTypeInfo<TDownloadType>()).Captions({}));
    (new QVBoxLayout(type))->addWidget(fDownloadTypeCombo);
    layout->addWidget(type);
    AddPage(page, Translated("General"));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, Translated("Destination Filename"),
                                                          fLocalFilenameEdit->text(), Translated("Any file") + QStringLiteral(" (*)"));
        if (!name.isEmpty())
            fLocalFilenameEdit->setText(name);
    });
}

TDownloadFileActionConfigForm::~TDownloadFileActionConfigForm() = default;

// ---- TURLActionConfigForm ----

KV_DEFINE_CLASS(TURLActionConfigForm, [](TClassInfoBuilder<TURLActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IURLAction::InterfaceID()));
    b.Field("fURLEdit", &TURLActionConfigForm::fURLEdit, LinkToAttribute(QStringLiteral("URL"), QString(), 0));
    b.Field("fItemTitleEdit", &TURLActionConfigForm::fItemTitleEdit,
            LinkToAttribute(QStringLiteral("ItemTitle"), QString(), 0));
})

TURLActionConfigForm::TURLActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    fGeneralPage = new QWidget(Tabs());
    auto* form = new QFormLayout(fGeneralPage);
    fURLEdit = new QLineEdit(fGeneralPage);
    fItemTitleEdit = new QLineEdit(fGeneralPage);
    form->addRow(Translated("URL:"), fURLEdit);
    form->addRow(Translated("Title:"), fItemTitleEdit);
    AddPage(fGeneralPage, Translated("General"));
}

TURLActionConfigForm::~TURLActionConfigForm() = default;

// ---- TStreamActionConfigForm ----

KV_DEFINE_CLASS(TStreamActionConfigForm, [](TClassInfoBuilder<TStreamActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IStreamAction::InterfaceID()));
})

TStreamActionConfigForm::TStreamActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TURLActionConfigForm(iOwner, iContext, iInstance)
{
    auto* row = new QWidget(GeneralPage());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    fUnlimitedButton = new QRadioButton(Translated("unlimited"), row);
    fLimitedButton = new QRadioButton(row);
    fDurationEdit = new QLineEdit(row);
    layout->addWidget(fUnlimitedButton);
    layout->addWidget(fLimitedButton);
    layout->addWidget(fDurationEdit);
    static_cast<QFormLayout*>(GeneralPage()->layout())->addRow(Translated("Duration:"), row);
    const auto update = [this] { fDurationEdit->setEnabled(fLimitedButton->isChecked()); };
    connect(fUnlimitedButton, &QRadioButton::toggled, this, update);
    connect(fLimitedButton, &QRadioButton::toggled, this, update);
}

TStreamActionConfigForm::~TStreamActionConfigForm() = default;

void TStreamActionConfigForm::DoLoad(IInterface* iObject)
{
    TURLActionConfigForm::DoLoad(iObject);
    const double duration = QueryForced<IStreamAction>(iObject)->GetDuration();
    if (duration <= 0) {
        fUnlimitedButton->setChecked(true);
        fDurationEdit->clear();
    } else {
        fLimitedButton->setChecked(true);
        fDurationEdit->setText(FormatSecondsHMS(duration));
    }
    fDurationEdit->setEnabled(fLimitedButton->isChecked());
}

void TStreamActionConfigForm::DoSave(IInterface* iObject)
{
    TURLActionConfigForm::DoSave(iObject);
    double duration = 0;
    if (fLimitedButton->isChecked()) {
        try {
            duration = ParseDuration(fDurationEdit->text());
        } catch (const EConvertError&) {
            duration = 0;
        }
    }
    QueryForced<IStreamAction>(iObject)->SetDuration(duration);
}
