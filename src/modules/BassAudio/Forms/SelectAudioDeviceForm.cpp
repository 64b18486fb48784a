/*
 * Fills a list with the devices whose class is not blocked and runs a live test on the chosen row
 * while the box is ticked. The base constructor connects its signals last; from then on a row
 * change, a tick or RestorePosition leads to RestartTest, which stops the old test and hands the
 * device to the subclass's StartTest. Each subclass keeps what its test holds in its own fields
 * and gives it up in StopTest, which done() and the subclass destructors call too.
 */
#include "modules/BassAudio/Forms/SelectAudioDeviceForm.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "GUI/Peakmeter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cTestToneURL = QStringLiteral("sine:1000");

// The "Test" boxes of all choosers share one state; only the GUI thread
// uses it, the atomic just keeps the tests' threads honest.
std::atomic<bool> gTestState{false};

// Negative, zero or positive as iLeft sorts before, with or after iRight;
// runs of digits compare by their value.
int CompareNatural(const QString& iLeft, const QString& iRight)
{
    // Each name has its own cursor, because equal numbers can differ in length: after "Card 02"
    // and "Card 2" the cursors stand at 7 and 6.
    qsizetype left = 0;
    qsizetype right = 0;
    while (left < iLeft.size() && right < iRight.size()) {
        if (iLeft.at(left).isDigit() && iRight.at(right).isDigit()) {
            qsizetype leftEnd = left;
            qsizetype rightEnd = right;
            while (leftEnd < iLeft.size() && iLeft.at(leftEnd).isDigit())
                ++leftEnd;
            while (rightEnd < iRight.size() && iRight.at(rightEnd).isDigit())
                ++rightEnd;
            // Leading zeros aside, the longer run is the larger number.
            QStringView leftRun = QStringView(iLeft).mid(left, leftEnd - left);
            QStringView rightRun = QStringView(iRight).mid(right, rightEnd - right);
            // One digit has to stay, so that "000" becomes "0" and not an empty run.
            while (leftRun.size() > 1 && leftRun.front() == u'0')
                leftRun = leftRun.mid(1);
            while (rightRun.size() > 1 && rightRun.front() == u'0')
                rightRun = rightRun.mid(1);
            if (leftRun.size() != rightRun.size())
                return leftRun.size() < rightRun.size() ? -1 : 1;
            if (const int order = leftRun.compare(rightRun); order != 0)
                return order;
            left = leftEnd;
            right = rightEnd;
            continue;
        }
        if (const int order = QString::compare(iLeft.mid(left, 1), iRight.mid(right, 1), Qt::CaseInsensitive);
            order != 0)
            return order;
        ++left;
        ++right;
    }
    // What is left of the longer name decides: "Card" against "Card 2" gives 0 - 2 = -2 and sorts
    // first, while "Card 02" and "Card 2" tie.
    return int(iLeft.size() - left) - int(iRight.size() - right);
}

} // namespace

void SortAudioDevices(QList<TRef<IAudioDevice>>& ioDevices)
{
    // Devices that tie in both keys keep the order of the device list.
    std::stable_sort(ioDevices.begin(), ioDevices.end(),
                     [](const TRef<IAudioDevice>& iLeft, const TRef<IAudioDevice>& iRight) {
                         if (iLeft->GetSortOrder() != iRight->GetSortOrder())
                             return iLeft->GetSortOrder() < iRight->GetSortOrder();
                         return CompareNatural(iLeft->GetDisplayName(), iRight->GetDisplayName()) < 0;
                     });
}

// ---- TBaseSelectAudioDeviceForm ----

KV_DEFINE_CLASS(TBaseSelectAudioDeviceForm, [](TClassInfoBuilder<TBaseSelectAudioDeviceForm>&) {})

TBaseSelectAudioDeviceForm::TBaseSelectAudioDeviceForm(QWidget* iOwner, const QStringList& iBlockClasses,
                                                       const QString& iSelectedDeviceID, IAudioDeviceList* iDevices,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fSelectedDeviceID(iSelectedDeviceID)
{
    if (iDevices) {
        iDevices->BeginRead();
        try {
            for (int index = 0; index < iDevices->GetCount(); ++index) {
                TRef<IAudioDevice> device = iDevices->GetAudioDevice(index);
                if (!iBlockClasses.contains(device->GetDeviceClass()))
                    fDevices.append(std::move(device));
            }
        } catch (...) {
            // This class's destructor does not run when its constructor throws, so the read has to
            // be ended here.
            iDevices->EndRead();
            throw;
        }
        iDevices->EndRead();
    }
    // Must happen before the list is filled: row r shows fDevices[r - 1], and SelectedDevice
    // relies on that.
    SortAudioDevices(fDevices);

    setWindowTitle(Translated("Select Audio Device"));
    auto* layout = new QVBoxLayout(this);
    fList = new QListWidget(this);
    fList->addItem(Translated("Not set (use default)"));
    // Row 0 is the default entry and also means "no match yet", so the first device with the ID
    // wins and an unknown ID leaves the default chosen. A match at index 2 selects row 3.
    int selected = 0;
    for (int index = 0; index < fDevices.size(); ++index) {
        fList->addItem(fDevices.at(index)->GetDisplayName());
        if (selected == 0 && !iSelectedDeviceID.isEmpty() && fDevices.at(index)->GetID() == iSelectedDeviceID)
            selected = index + 1;
    }
    // Row and box are set before the signals are connected: a handler running now could reach
    // StartTest or StopTest, which are still pure virtual during this constructor.
    fList->setCurrentRow(selected);
    layout->addWidget(fList);
    fTestLayout = new QVBoxLayout;
    fTestCheck = new QCheckBox(Translated("Test"), this);
    fTestCheck->setChecked(RememberedTestState());
    fTestLayout->addWidget(fTestCheck);
    layout->addLayout(fTestLayout);
    fErrorLabel = new QLabel(this);
    fErrorLabel->setWordWrap(true);
    fErrorLabel->hide();
    layout->addWidget(fErrorLabel);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Translated("Select"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    // accept() and reject() both end in done(), so Select, Cancel and a double click all stop the
    // test.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(fList, &QListWidget::currentRowChanged, this, [this] {
        if (fTestCheck->isChecked())
            RestartTest();
    });
    connect(fTestCheck, &QCheckBox::toggled, this, [this](bool iOn) {
        if (iOn) {
            RestartTest();
        } else {
            StopTest();
            SetTestError(QString());
        }
    });
}

TBaseSelectAudioDeviceForm::~TBaseSelectAudioDeviceForm()
{
    // The controls go with the window's children, when the tests of the
    // subclasses are gone already.
    fList->blockSignals(true);
    // A signal sent while the controls are torn down would run the constructor's handlers, which
    // call the pure virtual test methods.
    fTestCheck->blockSignals(true);
}

bool TBaseSelectAudioDeviceForm::RememberedTestState()
{
    return gTestState.load();
}

void TBaseSelectAudioDeviceForm::SetRememberedTestState(bool iValue)
{
    gTestState.store(iValue);
}

IAudioDevice* TBaseSelectAudioDeviceForm::SelectedDevice() const
{
    // Row 0 (the default entry) and -1 (no current row) both give null. fDevices keeps the
    // reference to the device returned.
    const int row = fList->currentRow();
    return row >= 1 && row <= fDevices.size() ? fDevices.at(row - 1).Get() : nullptr;
}

QString TBaseSelectAudioDeviceForm::GetSelectedID() const
{
    const IAudioDevice* device = SelectedDevice();
    return device ? device->GetID() : QString();
}

void TBaseSelectAudioDeviceForm::SetTestError(const QString& iText)
{
    fErrorLabel->setText(iText);
    fErrorLabel->setVisible(!iText.isEmpty());
}

// The error text is cleared before StartTest, because the record chooser sets its own message
// inside StartTest and that one must stay visible.
void TBaseSelectAudioDeviceForm::RestartTest()
{
    StopTest();
    SetTestError(QString());
    IAudioDevice* device = SelectedDevice();
    if (!device)
        return;
    // A device that fails its test is reported here; the chooser goes on.
    try {
        StartTest(device);
    } catch (const Exception& error) {
        // Gives up what a half-finished start already holds, such as a sink opened before the
        // source failed.
        StopTest();
        SetTestError(error.Message());
    }
}

// The constructor cannot start a test, as the subclass is not built yet; a remembered tick takes
// effect here.
void TBaseSelectAudioDeviceForm::RestorePosition()
{
    TBaseInstanceForm::RestorePosition();
    if (fTestCheck->isChecked() && SelectedDevice())
        RestartTest();
}

// The box's state is stored on Cancel as well as on Select.
void TBaseSelectAudioDeviceForm::done(int iResult)
{
    StopTest();
    SetRememberedTestState(fTestCheck->isChecked());
    TBaseInstanceForm::done(iResult);
}

// ---- TSelectPlaybackDeviceForm ----

KV_DEFINE_CLASS(TSelectPlaybackDeviceForm, [](TClassInfoBuilder<TSelectPlaybackDeviceForm>&) {})

TSelectPlaybackDeviceForm::TSelectPlaybackDeviceForm(QWidget* iOwner, const QStringList& iBlockClasses,
                                                     const QString& iSelectedDeviceID, IAudioDeviceList* iDevices,
                                                     IInterface* iContext, IInstanceData* iInstance)
    : TBaseSelectAudioDeviceForm(iOwner, iBlockClasses, iSelectedDeviceID, iDevices, iContext, iInstance)
{
    TestCheck()->setText(Translated("Play test tone on selected device"));
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr)
        fTestItem = factory->CreateFilePlaylistItem(cTestToneURL, {});
}

TSelectPlaybackDeviceForm::~TSelectPlaybackDeviceForm()
{
    StopTest();
}

// Returns with nothing playing and no message when the factory, the playback interface or the tone
// item is missing. Exceptions go on to RestartTest, which shows them.
void TSelectPlaybackDeviceForm::StartTest(IAudioDevice* iDevice)
{
    StopTest();
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(iDevice);
    if (!factory || !device || !fTestItem)
        return;
    // Stored in the field at once, so that StopTest can drop the sink if a later step throws.
    fTestSink = device->Open();
    // The tone is the engine's generator behind the item's address.
    fTestSource = factory->CreateNetworkStreamAudioSource(fTestItem.Get(), cTestToneURL, 0, 0, 0, 0);
    fTestSource->Attach(fTestSink.Get());
    fTestSource->Start();
}

void TSelectPlaybackDeviceForm::StopTest()
{
    // Dropping the source stops it.
    fTestSource = nullptr;
    fTestSink = nullptr;
}

// ---- TSelectRecordDeviceForm ----

KV_DEFINE_CLASS(TSelectRecordDeviceForm, [](TClassInfoBuilder<TSelectRecordDeviceForm>&) {})

TSelectRecordDeviceForm::TSelectRecordDeviceForm(QWidget* iOwner, const QStringList& iBlockClasses,
                                                 const QString& iSelectedDeviceID, IAudioDeviceList* iDevices,
                                                 IInterface* iContext, IInstanceData* iInstance)
    : TBaseSelectAudioDeviceForm(iOwner, iBlockClasses, iSelectedDeviceID, iDevices, iContext, iInstance)
{
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    // StopTest uses the meter without a null check, so it must exist before the first test; the
    // base constructor starts none.
    fMeter = new TPeakmeter(panel, Instance(), poHorizontal);
    (new QVBoxLayout(panel))->addWidget(fMeter);
    TestLayout()->addWidget(panel);
}

// The meter still exists here, since child widgets are destroyed later by the QWidget base.
TSelectRecordDeviceForm::~TSelectRecordDeviceForm()
{
    StopTest();
}

void TSelectRecordDeviceForm::StartTest(IAudioDevice* iDevice)
{
    StopTest();
    const TRef<IRecordDevice> device = Query<IRecordDevice>(iDevice);
    if (!device)
        return;
    // Tells the catch block whether a release is owed: not when AcquireDevice itself threw, but
    // when a later step did.
    bool acquired = false;
    try {
        device->AcquireDevice();
        acquired = true;
        fMeter->SetLevelInfo(device->GetLevelInfo());
        // Set last, so that a non-null field means an acquired device StopTest has to release.
        fTestDevice = device;
    } catch (const Exception& error) {
        fMeter->SetLevelInfo(nullptr);
        if (acquired)
            device->ReleaseDevice();
        // The two-argument arg() fills both places in one pass, so a "%2" inside the ID is not
        // replaced.
        SetTestError(Translated("Error opening record device %1: %2").arg(iDevice->GetID(), error.Message()));
    }
}

void TSelectRecordDeviceForm::StopTest()
{
    // The meter lets go of the level info before the device behind it is released.
    fMeter->SetLevelInfo(nullptr);
    // The field is cleared before the release, so a repeated StopTest finds null and does not
    // release twice; the local reference keeps the device alive meanwhile.
    const TRef<IRecordDevice> device = fTestDevice;
    fTestDevice = nullptr;
    if (device)
        device->ReleaseDevice();
}
