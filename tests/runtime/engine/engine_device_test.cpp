/*
 * Checks which network interfaces are reported as usable on Linux and how the device object counts
 * its effects. The table parsers take the text as an argument, so fixed tables can stand in for
 * the system's own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/engine/runtime_device.hpp"
#include "runtime/os/network_reachability.hpp"

namespace tvremote {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(EngineNetworkTest, Ipv4TableYieldsInterfacesWithRoutesMarkedUp) {
  // The lowest bit of the hexadecimal Flags column means up: 0003 and 0001 have it, 0000 does not.
  // The header, the short line and the flags "zz" are skipped without spoiling the other rows.
  const char* table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
      "wlan0\t000200C0\t00000000\t0000\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "usb0\t000300C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "broken line\n"
      "tun0\t000400C0\t00000000\tzz\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  EXPECT_THAT(routed_interfaces_ipv4(table), ElementsAre("eth0", "usb0"));
  EXPECT_THAT(routed_interfaces_ipv4(""), IsEmpty());
}

TEST(EngineNetworkTest, Ipv6TableYieldsInterfacesWithRoutesMarkedUp) {
  // Here the name is the last column and the flags stand just before it. 00000001 and 00000003
  // have the up bit, 00200200 has not.
  const char* table =
      "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wlan0\n";
  // The loopback line is a reject route: not up.
  EXPECT_THAT(routed_interfaces_ipv6(table), ElementsAre("eth0", "wlan0"));
}

TEST(EngineNetworkTest, UpInterfacesLeaveOutLoopback) {
  // Reads the interfaces of the machine running the test, so nothing more than the absence of
  // loopback can be expected.
  EXPECT_FALSE(up_interfaces().contains("lo"));
}

TEST(EngineDeviceTest, CountsVibrationsAndQuitsOnceOnLinux) {
  StateVersion version;
  RuntimeDevice device(version);
  EXPECT_EQ(device.platform_name(), "Linux");
  device.vibrate();
  device.vibrate();
  EXPECT_EQ(device.vibration_count(), 2u);
  EXPECT_EQ(version.current(), 2u);
  device.quit();
  device.quit();
  EXPECT_TRUE(device.quit_requested());
  // Two vibrations took the version to 2 and the first quit to 3; the repeated quit changes
  // nothing and so adds no bump.
  EXPECT_EQ(version.current(), 3u);
}

}  // namespace
}  // namespace tvremote
