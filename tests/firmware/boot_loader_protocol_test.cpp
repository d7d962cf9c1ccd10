#include "firmware/boot_loader_protocol.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace relvo::firmware {
namespace {

TEST(BootLoaderProtocol, ExactlyFiveBytesAcknowledgeARecordAndTheReadyByteIsOneOfThem) {
    std::set<unsigned> acknowledging;
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        if (is_acknowledgement(static_cast<std::uint8_t>(byte))) {
            acknowledging.insert(byte);
        }
    }
    EXPECT_EQ(acknowledging, (std::set<unsigned>{0xE0, 0xE1, 0xE7, 0xED, READY_BYTE}));
}

TEST(BootLoaderProtocol, TheHandshakeBytesCannotBeMistakenForOtherTraffic) {
    // The probe must not acknowledge, and neither handshake byte may be a byte of a record or the reboot line.
    EXPECT_FALSE(is_acknowledgement(PROBE_BYTE));
    EXPECT_NE(PROBE_BYTE, READY_BYTE);
    for (const std::uint8_t byte : {PROBE_BYTE, READY_BYTE}) {
        EXPECT_NE(byte, LINE_START_BYTE);
        EXPECT_NE(byte, 0x00);
        EXPECT_NE(byte, static_cast<std::uint8_t>('\r'));
        EXPECT_NE(byte, static_cast<std::uint8_t>('X'));
        EXPECT_NE(byte, static_cast<std::uint8_t>(':'));
    }
}

TEST(BootLoaderProtocol, ARecordIsTheLineStartByteTheLineUnchangedAndOneCr) {
    EXPECT_EQ(build_record(":00000001FF"), std::string("\xE3:00000001FF\r"));
    // Whatever the line holds goes out unchanged, a CR inside it and UTF-8 bytes included.
    EXPECT_EQ(build_record(":0\r0\xC3\xA9"), std::string("\xE3:0\r0\xC3\xA9\r"));
    EXPECT_EQ(REBOOT_LINE, "X\r");
}

}  // namespace
}  // namespace relvo::firmware
