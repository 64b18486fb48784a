#include "Remotes/Devices/JoystickDevices.h"

#include "Foundation/Exceptions.h"

#include <QDir>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

constexpr int cKeyBytes = (KEY_MAX + 7) / 8 + 1;

bool BitSet(const unsigned char* iBits, int iBit)
{
    return (iBits[iBit / 8] >> (iBit % 8)) & 1;
}

// The joystick and gamepad buttons the device has, in code order.
std::vector<int> ButtonCodes(int iFile)
{
    unsigned char keys[cKeyBytes] = {};
    std::vector<int> codes;
    if (ioctl(iFile, EVIOCGBIT(EV_KEY, sizeof(keys)), keys) < 0)
        return codes;
    for (int code = BTN_JOYSTICK; code < BTN_DIGI; ++code) {
        if (BitSet(keys, code))
            codes.push_back(code);
    }
    for (int code = BTN_TRIGGER_HAPPY; code <= BTN_TRIGGER_HAPPY40; ++code) {
        if (BitSet(keys, code))
            codes.push_back(code);
    }
    return codes;
}

QString IoctlText(int iFile, unsigned long iRequest)
{
    char text[256] = {};
    if (ioctl(iFile, iRequest, text) < 0)
        return {};
    return QString::fromUtf8(text);
}

// One game controller: a kernel event device whose joystick and gamepad
// buttons are polled.
class TDirectJoystick final : public IJoystickDevice
{
public:
    TDirectJoystick(int iFile, std::vector<int> iCodes)
        : fFile(iFile)
        , fCodes(std::move(iCodes))
    {
    }
    ~TDirectJoystick() override { close(fFile); }

    int GetButtonCount() const override { return static_cast<int>(fCodes.size()); }

    bool Poll(TJoystickButtons& oButtons) override
    {
        unsigned char keys[cKeyBytes] = {};
        if (ioctl(fFile, EVIOCGKEY(sizeof(keys)), keys) < 0)
            return false;
        oButtons.fill(0);
        for (size_t index = 0; index < fCodes.size() && index < oButtons.size(); ++index)
            oButtons[index] = BitSet(keys, fCodes[index]) ? 1 : 0;
        return true;
    }

private:
    const int fFile;
    const std::vector<int> fCodes;
};

class TEventJoystickLayer final : public IJoystickLayer
{
public:
    TEventJoystickLayer()
    {
        const QDir folder(QStringLiteral("/dev/input"));
        for (const QString& name : folder.entryList({QStringLiteral("event*")}, QDir::System, QDir::Name)) {
            const QString path = folder.filePath(name);
            const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (file < 0)
                continue;
            if (!ButtonCodes(file).empty()) {
                input_id id{};
                ioctl(file, EVIOCGID, &id);
                TJoystickInfo info;
                const QString unique = IoctlText(file, EVIOCGUNIQ(256));
                const QString physical = IoctlText(file, EVIOCGPHYS(256));
                // Stable across reboots as far as the device tells who it is.
                info.ID = QStringLiteral("%1:%2:%3")
                              .arg(id.vendor, 4, 16, QChar(u'0'))
                              .arg(id.product, 4, 16, QChar(u'0'))
                              .arg(unique.isEmpty() ? physical : unique);
                info.ProductName = IoctlText(file, EVIOCGNAME(256));
                info.InstanceName = info.ProductName;
                fDevices.append(info);
                fPaths.append(path);
            }
            close(file);
        }
    }

    QList<TJoystickInfo> GetDevices() const override { return fDevices; }

    std::unique_ptr<IJoystickDevice> Open(const QString& iID) override
    {
        for (int index = 0; index < fDevices.size(); ++index) {
            if (fDevices.at(index).ID != iID)
                continue;
            const int file = open(QFile::encodeName(fPaths.at(index)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (file < 0)
                throw EMessage(QStringLiteral("Open: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return std::make_unique<TDirectJoystick>(file, ButtonCodes(file));
        }
        throw EMessage(QStringLiteral("Open: no such device"));
    }

private:
    QList<TJoystickInfo> fDevices;
    QStringList fPaths;
};

std::atomic<IJoystickLayer*> gLayer{nullptr};

} // namespace

IJoystickLayer& JoystickLayer()
{
    if (IJoystickLayer* layer = gLayer.load())
        return *layer;
    // The controllers attached at the first use stay the list.
    static TEventJoystickLayer kernelLayer;
    return kernelLayer;
}

void SetJoystickLayer(IJoystickLayer* iLayer)
{
    gLayer.store(iLayer);
}
