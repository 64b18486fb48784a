#include "Remotes/Devices/HotkeyRemotes.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace {

int StrictInteger(const QString& iText)
{
    bool ok = false;
    const int value = iText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText));
    return value;
}

// The application's one key hook: an event filter on the application that
// sees every key press before the focused control. It holds a copy of the
// running remote's entries, so a key press never needs the remote's lock.
class TLocalKeyHook final : public QObject
{
public:
    static TLocalKeyHook& Instance()
    {
        // Made on first use, never destroyed (it lives as long as the application).
        static TLocalKeyHook* hook = new TLocalKeyHook;
        return *hook;
    }

    void Install(THotkeyRemote* iOwner, const THotkeyEntries& iEntries)
    {
        {
            const std::lock_guard lock(fLock);
            fOwner = iOwner;
            fEntries = iEntries;
        }
        EnsureFilter();
    }

    // Only the owner's own hook goes.
    void Remove(THotkeyRemote* iOwner)
    {
        const std::lock_guard lock(fLock);
        if (fOwner != iOwner)
            return;
        fOwner = nullptr;
        fEntries.clear();
    }

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        const QEvent::Type type = iEvent->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return QObject::eventFilter(iWatched, iEvent);
        const auto* key = static_cast<QKeyEvent*>(iEvent);
        const TShortCut shortCut = ShortCutFromQtKey(key->key(), int(key->modifiers()));
        if (shortCut == 0)
            return false;
        const std::lock_guard lock(fLock);
        bool matched = false;
        for (const THotkeyEntry& entry : fEntries) {
            if (entry.ShortCut != shortCut)
                continue;
            matched = true;
            // The override only claims the key, so no shortcut of a window takes it.
            if (type == QEvent::KeyPress && fOwner)
                fOwner->ExecuteCommand(entry.Command);
        }
        if (matched && type == QEvent::ShortcutOverride)
            iEvent->accept();
        return matched;
    }

private:
    void EnsureFilter()
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || fInstalled.exchange(true))
            return;
        moveToThread(application->thread());
        QMetaObject::invokeMethod(
            application, [this, application] { application->installEventFilter(this); },
            QThread::currentThread() == application->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    }

    std::mutex fLock;
    THotkeyRemote* fOwner = nullptr;
    THotkeyEntries fEntries;
    std::atomic<bool> fInstalled{false};
};

} // namespace

// ---- TBaseHotkeyRemote ----

KV_DEFINE_CLASS(TBaseHotkeyRemote, [](TClassInfoBuilder<TBaseHotkeyRemote>& b) {
    b.Implements<IBaseHotkeyRemote>();
})

TBaseHotkeyRemote::TBaseHotkeyRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TBaseHotkeyRemote::~TBaseHotkeyRemote() = default;

TRef<IStrings> TBaseHotkeyRemote::GetShortcuts() const
{
    return RunInRead([&] {
        const TRef<IStrings> list = MakeRef<TStringsAdapter>();
        for (const THotkeyEntry& entry : fShortCuts)
            list->AddObject(entry.Command, entry.ShortCut);
        return list;
    });
}

void TBaseHotkeyRemote::SetShortcuts(const IStrings* iValue)
{
    THotkeyEntries entries;
    for (int index = 0; index < iValue->GetCount(); ++index)
        entries.append({static_cast<TShortCut>(iValue->GetData(index)), iValue->GetItem(index)});
    LockedWrite(fShortCuts, entries);
}

TRef<IConfigValues> TBaseHotkeyRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    for (int index = 0; index < fShortCuts.size(); ++index) {
        config->WriteInteger(QStringLiteral("Key%1").arg(index), fShortCuts.at(index).ShortCut);
        config->WriteString(QStringLiteral("Action%1").arg(index), fShortCuts.at(index).Command);
    }
    return config;
}

void TBaseHotkeyRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fShortCuts.clear();
    for (int index = 0;; ++index) {
        const QString key = iConfig->ReadString(QStringLiteral("Key%1").arg(index), QString());
        if (key.isEmpty())
            break;
        fShortCuts.append({static_cast<TShortCut>(StrictInteger(key)),
                           iConfig->ReadString(QStringLiteral("Action%1").arg(index), QString())});
    }
}

// ---- THotkeyRemote ----

KV_DEFINE_CLASS(THotkeyRemote, [](TClassInfoBuilder<THotkeyRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Hotkeys")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Generic")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Hotkeys (local)")));
})

THotkeyRemote::THotkeyRemote(IInstanceData* iInstance)
    : TBaseHotkeyRemote(iInstance)
{
}

THotkeyRemote::~THotkeyRemote() = default;

void THotkeyRemote::DoTurnOn()
{
    TBaseHotkeyRemote::DoTurnOn();
    TLocalKeyHook::Instance().Install(this, fShortCuts);
}

void THotkeyRemote::DoTurnOff()
{
    TLocalKeyHook::Instance().Remove(this);
    TBaseHotkeyRemote::DoTurnOff();
}

// ---- TSystemHotkeyRemote ----

KV_DEFINE_CLASS(TSystemHotkeyRemote, [](TClassInfoBuilder<TSystemHotkeyRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SystemHotkeys")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Generic")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Hotkeys (system-wide)")));
    // The hot keys' window lives on the GUI thread; the remote's messages
    // are handled there too.
    b.Attribute(MessageQueueTypeAttribute(mqtVCL));
})

TSystemHotkeyRemote::TSystemHotkeyRemote(IInstanceData* iInstance)
    : TSystemHotkeyRemote(iInstance, CreateX11SystemHotKeys())
{
}

TSystemHotkeyRemote::TSystemHotkeyRemote(IInstanceData* iInstance, std::unique_ptr<ISystemHotKeys> iHotKeys)
    : TBaseHotkeyRemote(iInstance)
    , fHotKeys(std::move(iHotKeys))
{
}

TSystemHotkeyRemote::~TSystemHotkeyRemote() = default;

void TSystemHotkeyRemote::DoTurnOn()
{
    TBaseHotkeyRemote::DoTurnOn();
    fHotKeys->Deactivate();
    fActions.clear();
    QList<TShortCut> codes;
    for (const THotkeyEntry& entry : fShortCuts) {
        codes.append(entry.ShortCut);
        fActions.append(entry.Command);
    }
    ISystemLog* log = Instance()->GetSystemLog();
    fHotKeys->Activate(
        codes, [this](int iIndex) { HotKeyPressed(iIndex); },
        [log](TShortCut iShortCut, const QString& iReason) {
            if (log)
                log->Log(lcWarning,
                         QStringLiteral("Hotkeys: %1 could not be registered (%2)").arg(ShortCutToText(iShortCut), iReason));
        });
}

void TSystemHotkeyRemote::DoTurnOff()
{
    fHotKeys->Deactivate();
    TBaseHotkeyRemote::DoTurnOff();
}

void TSystemHotkeyRemote::HotKeyPressed(int iIndex)
{
    if (iIndex >= 0 && iIndex < fActions.size())
        ExecuteCommand(fActions.at(iIndex));
}
