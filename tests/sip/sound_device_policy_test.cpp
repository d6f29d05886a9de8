// Which card each role takes as cards come and go and the system's default
// changes.
#include "sound_device_policy.h"

#include <gtest/gtest.h>

namespace {

// By these rows, the two flags say whether a card can record and whether it can play: the
// microphones are true,false and the outputs false,true.
const SoundDevice kSpeaker{"P: Speaker", "Speaker", "PulseAudio", false, true};
const SoundDevice kHdmi{"P: Hdmi", "Hdmi", "PulseAudio", false, true};
const SoundDevice kMic{"P: Mic", "Mic", "PulseAudio", true, false};
const SoundDevice kHeadset{"P: Headset", "Headset", "PulseAudio", false, true};
const SoundDevice kHeadsetMic{"P: HeadsetMic", "HeadsetMic", "PulseAudio", true, false};
// Both flags are set, so this card can serve either role.
const SoundDevice kAlsa{"A: default", "default", "ALSA", true, true};

// The card list and system defaults given to one update call.
struct Step
{
    SoundDeviceList devices;
    SystemSoundDefaults defaults;
};

// The steps run in order, then one question follows: the card for the role given the user's chosen
// id ("" for none). The expected id is "" when no card fits.
struct PolicyCase
{
    const char* name;
    std::vector<Step> steps;
    SoundRole role;
    QString chosen;
    QString expected;
};

void PrintTo(const PolicyCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundDevicePolicyTest : public ::testing::TestWithParam<PolicyCase>
{
};

TEST_P(SoundDevicePolicyTest, PicksTheCard)
{
    // A fresh policy per case, so which cards count as plugged in depends only on these steps.
    SoundDevicePolicy policy;
    for (const Step& step : GetParam().steps)
        policy.update(step.devices, step.defaults);
    EXPECT_EQ(policy.deviceFor(GetParam().role, GetParam().chosen), GetParam().expected);
}

// Defaults name cards by name, not id: first the microphone, then the output, as
// NewOutputDefaultLeavesThePluggedMicrophone shows.
const SystemSoundDefaults kDefaults{"Mic", "Hdmi"};
const SoundDeviceList kStart{kSpeaker, kHdmi, kMic, kAlsa};
const SoundDeviceList kWithHeadset{kSpeaker, kHdmi, kMic, kAlsa, kHeadset, kHeadsetMic};

// Traces: a headset already in the first list is not "plugged", so Hdmi stays; added in a later
// step it wins until it is removed or the output default changes to Speaker. The microphone keeps
// HeadsetMic because its default is unchanged. With empty defaults the first card that can play,
// Speaker, is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundDevicePolicyTest,
    ::testing::Values(
        PolicyCase{
            "ChosenPresent", {{kStart, kDefaults}}, SoundRole::Speaker, "P: Speaker", "P: Speaker"},
        PolicyCase{
            "DefaultIsTheSystemDefault", {{kStart, kDefaults}}, SoundRole::Speaker, "", "P: Hdmi"},
        PolicyCase{"ChosenMissingFallsBackToTheSystemDefault",
                   {{kStart, kDefaults}},
                   SoundRole::Speaker,
                   "P: Headset",
                   "P: Hdmi"},
        PolicyCase{"ChosenCardThatCannotServeTheRoleIsNotUsed",
                   {{kStart, kDefaults}},
                   SoundRole::Microphone,
                   "P: Speaker",
                   "P: Mic"},
        PolicyCase{"WithoutServerDefaultsTheEnginesFirstCard",
                   {{kStart, {}}},
                   SoundRole::Speaker,
                   "",
                   "P: Speaker"},
        PolicyCase{"CardsPresentAtStartAreNotPlugged",
                   {{kWithHeadset, kDefaults}},
                   SoundRole::Speaker,
                   "",
                   "P: Hdmi"},
        PolicyCase{"PluggedHeadsetIsTakenForTheDefault",
                   {{kStart, kDefaults}, {kWithHeadset, kDefaults}},
                   SoundRole::Speaker,
                   "",
                   "P: Headset"},
        PolicyCase{"PluggedHeadsetMicrophoneToo",
                   {{kStart, kDefaults}, {kWithHeadset, kDefaults}},
                   SoundRole::Microphone,
                   "",
                   "P: HeadsetMic"},
        PolicyCase{"PluggedHeadsetDoesNotOverrideAChoice",
                   {{kStart, kDefaults}, {kWithHeadset, kDefaults}},
                   SoundRole::Speaker,
                   "P: Speaker",
                   "P: Speaker"},
        PolicyCase{"UnpluggedHeadsetGivesWayToTheSystemDefault",
                   {{kStart, kDefaults}, {kWithHeadset, kDefaults}, {kStart, kDefaults}},
                   SoundRole::Speaker,
                   "",
                   "P: Hdmi"},
        PolicyCase{
            "NewSystemDefaultOutranksAHeadsetPluggedBefore",
            {{kStart, kDefaults}, {kWithHeadset, kDefaults}, {kWithHeadset, {"Mic", "Speaker"}}},
            SoundRole::Speaker,
            "",
            "P: Speaker"},
        PolicyCase{
            "NewOutputDefaultLeavesThePluggedMicrophone",
            {{kStart, kDefaults}, {kWithHeadset, kDefaults}, {kWithHeadset, {"Mic", "Speaker"}}},
            SoundRole::Microphone,
            "",
            "P: HeadsetMic"},
        PolicyCase{"NoCardForTheRole", {{{kSpeaker}, {}}}, SoundRole::Microphone, "", ""}));

} // namespace
