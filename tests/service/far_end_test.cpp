/*
 * Checks, case by case, the number the network sees for a dialled string and the far end chosen
 * for it.
 */
#include "far_end.h"

#include <gtest/gtest.h>

TEST(FarEnd, LastDigitOfTheNetworkNumberDecides)
{
    // Each row holds a dialled string, the number expected from networkNumber and the far end
    // expected from farEndFor. The rows show that more than the last digit can count: ...06 gives
    // EarlyMedia but ...066 gives Announcement, and ...10 gives PoorLine.
    const struct
    {
        const char* dialled;
        const char* network;
        FarEnd farEnd;
    } cases[] = {
        {"02000000002", "02000000002", FarEnd::Echo},
        {"02000000003", "02000000003", FarEnd::Busy},
        {"02000000004", "02000000004", FarEnd::NoAnswer},
        {"02000000005", "02000000005", FarEnd::HangUp},
        {"02000000008", "02000000008", FarEnd::Vanish},
        {"02000000009", "02000000009", FarEnd::NoNumber},
        {"02000000006", "02000000006", FarEnd::EarlyMedia},
        {"020000000066", "020000000066", FarEnd::Announcement},
        {"02000000007", "02000000007", FarEnd::VoiceMenu},
        {"020000000077", "020000000077", FarEnd::VoiceMenu},
        {"02000000010", "02000000010", FarEnd::PoorLine},
        {"02000000020", "02000000020", FarEnd::Tone},
        {"02000000001", "02000000001", FarEnd::Tone},
        {"013912345673", "13912345673", FarEnd::Busy},        // trunk 0 before a mobile
        {"512013912345674", "13912345674", FarEnd::NoAnswer}, // shown number, then trunk 0
        {"5120200000005", "0200000005", FarEnd::HangUp},      // shown number before a landline
        {"51299", "51299", FarEnd::NoNumber},                 // a short number keeps its 512
        {"", "", FarEnd::Tone},
    };
    // SCOPED_TRACE adds the dialled string to any failure, so a failing row can be found. The
    // empty string must come back empty and as Tone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialled);
        EXPECT_EQ(networkNumber(c.dialled), c.network);
        EXPECT_EQ(farEndFor(c.dialled), c.farEnd);
    }
}
