/*
 * Implements the mixer device interface on ALSA's simple mixer API. Each operation opens the card
 * in a temporary TAlsaMixer, finds the line by destination and source number, acts on it and
 * closes the card again, so no handle outlives a call. Failures surface as EMixerError with ALSA's
 * own text. MixerDevices hands out this implementation unless SetMixerDevices has installed
 * another.
 */
#include "Actions/MixerDevices.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

QString AlsaError(int iCode)
{
    return QString::fromLocal8Bit(snd_strerror(iCode));
}

// One opened simple mixer of a card.
class TAlsaMixer
{
public:
    explicit TAlsaMixer(int iDevice)
    {
        const QByteArray name = QStringLiteral("hw:%1").arg(iDevice).toLatin1();
        // Each step runs only if the one before succeeded, and result keeps the first error. The
        // simple element class must be registered before the load, since loading is what creates
        // the elements walked below.
        int result = snd_mixer_open(&fHandle, 0);
        if (result >= 0)
            result = snd_mixer_attach(fHandle, name.constData());
        if (result >= 0)
            result = snd_mixer_selem_register(fHandle, nullptr, nullptr);
        if (result >= 0)
            result = snd_mixer_load(fHandle);
        if (result < 0) {
            // The destructor does not run for a constructor that raises.
            if (fHandle)
                snd_mixer_close(fHandle);
            throw EMixerError(QStringLiteral("Cannot open mixer device %1: %2").arg(iDevice).arg(AlsaError(result)));
        }
        for (snd_mixer_elem_t* element = snd_mixer_first_elem(fHandle); element;
             element = snd_mixer_elem_next(element)) {
            if (!snd_mixer_selem_is_active(element))
                continue;
            // Only lines with a switch are listed, because muting works through it; a line with
            // just a volume does not appear. An element with both switches is entered on both
            // sides.
            if (snd_mixer_selem_has_playback_switch(element))
                fSides[0].push_back(element);
            if (snd_mixer_selem_has_capture_switch(element))
                fSides[1].push_back(element);
        }
    }
    ~TAlsaMixer()
    {
        if (fHandle)
            snd_mixer_close(fHandle);
    }
    // The object owns the handle, and a copy would close it a second time.
    TAlsaMixer(const TAlsaMixer&) = delete;
    TAlsaMixer& operator=(const TAlsaMixer&) = delete;

    QList<TMixerDestination> Destinations() const
    {
        // The first element of a side acts as the destination and the others as its sources.
        // Playback lines Master, PCM, Headphone and a capture line Capture give destination 0
        // "Master" with sources "PCM" and "Headphone", and destination 1 "Capture" without
        // sources.
        QList<TMixerDestination> result;
        for (const std::vector<snd_mixer_elem_t*>& side : fSides) {
            if (side.empty())
                continue;
            TMixerDestination destination{NameOf(side.front()), {}};
            for (std::size_t index = 1; index < side.size(); ++index)
                destination.Sources.append(NameOf(side[index]));
            result.append(destination);
        }
        return result;
    }

    void SetMute(int iDestination, int iSource, bool iMute)
    {
        int side = 0;
        snd_mixer_elem_t* element = Element(iDestination, iSource, side);
        // ALSA's switch is 1 when sound passes, the opposite of iMute, so muting writes 0. All
        // channels of the line are switched together.
        const int result = side == 0 ? snd_mixer_selem_set_playback_switch_all(element, iMute ? 0 : 1)
                                     : snd_mixer_selem_set_capture_switch_all(element, iMute ? 0 : 1);
        if (result < 0)
            throw EMixerError(QStringLiteral("Cannot switch mixer line %1: %2").arg(NameOf(element), AlsaError(result)));
    }

    bool IsMuted(int iDestination, int iSource)
    {
        int side = 0;
        snd_mixer_elem_t* element = Element(iDestination, iSource, side);
        // The front left channel stands for the whole line, which matches SetMute switching all
        // channels alike.
        int on = 1;
        const int result = side == 0 ? snd_mixer_selem_get_playback_switch(element, SND_MIXER_SCHN_FRONT_LEFT, &on)
                                     : snd_mixer_selem_get_capture_switch(element, SND_MIXER_SCHN_FRONT_LEFT, &on);
        if (result < 0)
            throw EMixerError(QStringLiteral("Cannot read mixer line %1: %2").arg(NameOf(element), AlsaError(result)));
        return on == 0;
    }

    // Volumes are 0 .. 65535, scaled from the element's own range.
    void GetVolume(int iDestination, int iSource, int& oLeft, int& oRight)
    {
        int side = 0;
        snd_mixer_elem_t* element = Element(iDestination, iSource, side);
        long low = 0, high = 0, left = 0, right = 0;
        int result = side == 0 ? snd_mixer_selem_get_playback_volume_range(element, &low, &high)
                               : snd_mixer_selem_get_capture_volume_range(element, &low, &high);
        if (result >= 0)
            result = side == 0 ? snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &left)
                               : snd_mixer_selem_get_capture_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &left);
        // A mono line has no separate right channel to read, so the left value is reported for
        // both.
        if (result >= 0 && (side == 0 ? snd_mixer_selem_is_playback_mono(element) : snd_mixer_selem_is_capture_mono(element)))
            right = left;
        else if (result >= 0)
            result = side == 0 ? snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_RIGHT, &right)
                               : snd_mixer_selem_get_capture_volume(element, SND_MIXER_SCHN_FRONT_RIGHT, &right);
        if (result < 0)
            throw EMixerError(QStringLiteral("Cannot read mixer line %1: %2").arg(NameOf(element), AlsaError(result)));
        // With a range of 0 .. 87 the value 43 becomes 43 * 65535 / 87 = 32390, rounded down. An
        // empty range gives 0 instead of a division by zero. The outputs are assigned only after
        // every read has succeeded, so they stay untouched on an error.
        const auto scale = [&](long iValue) { return high > low ? int((iValue - low) * 65535 / (high - low)) : 0; };
        oLeft = scale(left);
        oRight = scale(right);
    }

    void SetVolume(int iDestination, int iSource, int iLeft, int iRight)
    {
        int side = 0;
        snd_mixer_elem_t* element = Element(iDestination, iSource, side);
        long low = 0, high = 0;
        int result = side == 0 ? snd_mixer_selem_get_playback_volume_range(element, &low, &high)
                               : snd_mixer_selem_get_capture_volume_range(element, &low, &high);
        // The inverse of the scale in GetVolume, with input outside 0 .. 65535 limited first: for
        // a range of 0 .. 87, 32768 gives 43 and 70000 gives 87. low and high are captured by
        // reference, and the lambda is called only once the range has been read.
        const auto unscale = [&](int iValue) { return low + long(std::clamp(iValue, 0, 65535)) * (high - low) / 65535; };
        if (result >= 0)
            result = side == 0 ? snd_mixer_selem_set_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, unscale(iLeft))
                               : snd_mixer_selem_set_capture_volume(element, SND_MIXER_SCHN_FRONT_LEFT, unscale(iLeft));
        if (result >= 0)
            result = side == 0 ? snd_mixer_selem_set_playback_volume(element, SND_MIXER_SCHN_FRONT_RIGHT, unscale(iRight))
                               : snd_mixer_selem_set_capture_volume(element, SND_MIXER_SCHN_FRONT_RIGHT, unscale(iRight));
        if (result < 0)
            throw EMixerError(QStringLiteral("Cannot set mixer line %1: %2").arg(NameOf(element), AlsaError(result)));
    }

private:
    // The line of a destination (numbered without the empty sides) and source (-1: its own).
    snd_mixer_elem_t* Element(int iDestination, int iSource, int& oSide) const
    {
        int side = -1;
        // found counts only the sides that have lines, in step with Destinations. On a card
        // without playback lines, destination 0 is therefore the capture side. A negative or too
        // large number matches nothing and leaves side at -1.
        for (int index = 0, found = -1; index < 2; ++index) {
            if (!fSides[index].empty() && ++found == iDestination)
                side = index;
        }
        const std::vector<snd_mixer_elem_t*>* elements = side >= 0 ? &fSides[side] : nullptr;
        // Adding 1 maps source -1 to the first element, the destination's own line, and source 1
        // to the third. The sum is formed in the wider type so that the largest int cannot
        // overflow.
        const qsizetype position = qsizetype(iSource) + 1;
        if (!elements || iSource < -1 || position >= qsizetype(elements->size()))
            throw EMixerError(QStringLiteral("Mixer line %1/%2 not found").arg(iDestination).arg(iSource));
        oSide = side;
        return (*elements)[position];
    }

    static QString NameOf(snd_mixer_elem_t* iElement)
    {
        const QString name = QString::fromUtf8(snd_mixer_selem_get_name(iElement));
        const unsigned index = snd_mixer_selem_get_index(iElement);
        // ALSA tells elements of the same name apart by index, so the second "Capture" is shown as
        // "Capture 1".
        return index == 0 ? name : QStringLiteral("%1 %2").arg(name).arg(index);
    }

    // Owns the elements that fSides points to; the pointers are valid only until the handle is
    // closed.
    snd_mixer_t* fHandle = nullptr;
    // Playback, capture.
    std::vector<snd_mixer_elem_t*> fSides[2];
};

class TAlsaMixerDevices final : public IMixerDevices
{
public:
    QList<TMixerDevice> Devices() override
    {
        QList<TMixerDevice> devices;
        int card = -1;
        // Starting from -1, ALSA steps to the next existing card and sets -1 after the last. Card
        // numbers can have gaps, so a device's number may differ from its list position.
        while (snd_card_next(&card) >= 0 && card >= 0) {
            char* name = nullptr;
            if (snd_card_get_name(card, &name) >= 0 && name) {
                devices.append({card, QString::fromUtf8(name)});
                // ALSA allocates the name with malloc and leaves it to the caller to free, after
                // QString has copied it.
                free(name);
            } else {
                devices.append({card, QStringLiteral("Card %1").arg(card)});
            }
        }
        return devices;
    }
    // The temporary mixer lives until the end of the statement; the result holds copied names, not
    // element pointers, and so outlasts it.
    QList<TMixerDestination> Destinations(int iDevice) override { return TAlsaMixer(iDevice).Destinations(); }
    void SetMute(int iDevice, int iDestination, int iSource, bool iMute) override
    {
        TAlsaMixer(iDevice).SetMute(iDestination, iSource, iMute);
    }
    bool IsMuted(int iDevice, int iDestination, int iSource) override
    {
        return TAlsaMixer(iDevice).IsMuted(iDestination, iSource);
    }
    void GetVolume(int iDevice, int iDestination, int iSource, int& oLeft, int& oRight) override
    {
        TAlsaMixer(iDevice).GetVolume(iDestination, iSource, oLeft, oRight);
    }
    void SetVolume(int iDevice, int iDestination, int iSource, int iLeft, int iRight) override
    {
        TAlsaMixer(iDevice).SetVolume(iDestination, iSource, iLeft, iRight);
    }
};

// Not owned: the installed object must stay alive while it is set and while references returned by
// MixerDevices are in use.
std::atomic<IMixerDevices*> gOverride{nullptr};

} // namespace

IMixerDevices& MixerDevices()
{
    // Created on the first call and kept even while an override is set; passing null to
    // SetMixerDevices makes it the choice again.
    static TAlsaMixerDevices system;
    IMixerDevices* chosen = gOverride.load();
    return chosen ? *chosen : system;
}

void SetMixerDevices(IMixerDevices* iDevices)
{
    gOverride.store(iDevices);
}

bool IMixerDevices::IsMuted(int, int, int)
{
    // Reached by an implementation that does not override this call; raising avoids reporting a
    // mute state nobody has read. The two volume calls below follow the same rule.
    throw EMixerError(QStringLiteral("The mixer cannot read its lines"));
}

void IMixerDevices::GetVolume(int, int, int, int&, int&)
{
    throw EMixerError(QStringLiteral("The mixer has no volume"));
}

void IMixerDevices::SetVolume(int, int, int, int, int)
{
    throw EMixerError(QStringLiteral("The mixer has no volume"));
}
