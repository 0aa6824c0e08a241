// The simulated system: discovery, the environment, resource strings, sessions and channel groups.
#include "sim_test_util.h"

using simtest::details;
using simtest::EnvVar;
using simtest::find;
using simtest::get;

TEST(SimDiscovery, FindsModulesInAddressOrderAsTheEnvironmentSaysAndTheResourceListNumbersChannels) {
    sim::reset({{200, 4, 0, 0, 16}, {16, 8, 1, 0, 32}, {8, 8, 1, 2, 8}});
    simtest::Found f = find(), two = find(2);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.head(4), (std::vector<int32_t>{8, 16, 200, -7}));
    EXPECT_EQ(f.iface, std::string("VXI0", 5) + std::string(55, '#'));  // NUL-ended, nothing after
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(two.addresses[2], -7);
    // clang-format off
    const struct { const char* value; int32_t count; const char* reason; } cases[] = {
        {nullptr, 2, ""}, {"", 0, ""}, {"10:8:1:0:4,160:8:1:0:4", 2, ""},
        {"8:8:1:2", -1, "expected address:inputs:sources:tachs:megabytes"},
        {"x:8:1:2:8", -1, "address \"x\" is not a whole number"}, {"256:8:1:2:8", -1, "address 256"},
        {"8:65:1:2:8", -1, "inputs 65"}, {"8:8:1:2:0", -1, "megabytes 0"},
        {"8:8:1:2:8,8:4:0:0:8", -1, "address 8 used twice"}};
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        EnvVar env("OST7720_SIM_MODULES", c.value);
        sim::reset_from_environment();
        f = find();
        EXPECT_EQ(f.status, c.count < 0 ? sim::err_configuration : 0);
        EXPECT_EQ(f.count, c.count);
        EXPECT_NE(details(0).find(c.reason), std::string::npos) << details(0);
    }
    int32_t s = 0, n[4] = {};  // n: total, input, source and tachometer channels
    EnvVar env("OST7720_SIM_MODULES", "10:8:1:0:4,160:8:1:0:4");  // modules 160 and 10 of the last good value
    sim::reset_from_environment();
    ASSERT_EQ(ost7720_init("VXI0::160,10::INSTR", 1, 1, &s), 0);
    ASSERT_EQ(ost7720_getNumChans(s, &n[0], &n[1], &n[2], &n[3]), 0);
    EXPECT_EQ(std::vector<int32_t>(n, n + 4), (std::vector<int32_t>{18, 16, 2, 0}));
    // The resource list's order fixes the channel numbering; the hardware records.
    sim::reset({{8, 8, 1, 2, 8}, {16, 8, 1, 0, 32}, {30, 64, 0, 0, 1}});
    int32_t both = simtest::open_both(), m8 = 0, trig = 0;
    ASSERT_EQ(ost7720_getNumChans(both, &n[0], &n[1], &n[2], &n[3]), 0);
    EXPECT_EQ(std::vector<int32_t>(n, n + 4), (std::vector<int32_t>{20, 16, 2, 2}));
    ASSERT_EQ(ost7720_initC("VXI0::8::INSTR", 1, 0, &m8), 0);
    // Input 9 of the list is input 1 of module 8; source 4098 is module 8's, so are the tachometers.
    ASSERT_EQ(ost7720_setRange(both, 9, 0.5), 0);
    ASSERT_EQ(ost7720_setSineFreq(both, 4098, 250.0), 0);
    EXPECT_EQ(get(ost7720_getRange, m8, 1), 0.5);
    EXPECT_EQ(get(ost7720_getSineFreq, m8, 4097), 250.0);
    EXPECT_EQ(ost7720_getTriggerChannel(m8, 8195, &trig), sim::err_invalid_channel);
    std::vector<int32_t> r(27 * 3 + 1, -3);
    const int32_t addresses[3] = {16, 8, 30}, unknown[1] = {9};
    ASSERT_EQ(ost7720_getHWConfig(0, 3, addresses, r.data()), 0);
    // Address; memory, 262144 units a MB; module 8's inputs, tachs; 1 MB's block for 64 inputs; no more.
    EXPECT_EQ((std::vector<int32_t>{r[0], r[25], r[27 + 25], r[27 + 6], r[27 + 8], r[54 + 20], r[81]}),
              (std::vector<int32_t>{16, 32 * 262144, 2097152, 8, 2, 2048, -3}));
    EXPECT_EQ(ost7720_getHWConfig(0, 1, unknown, r.data()), sim::err_resource_not_found);
}

TEST(SimSessions, HandlesAreUniqueStagedOpeningContinuesGroupsApplyAndResourcesParseStrictly) {
    sim::reset();
    int32_t a = simtest::open_both(), b = simtest::open_both(), total, inputs, sources, tachs;
    EXPECT_NE(a, b);
    ASSERT_EQ(ost7720_close(a), 0);
    EXPECT_EQ(ost7720_getNumChans(a, &total, &inputs, &sources, &tachs), sim::err_invalid_session);
    EXPECT_EQ(details(a), "ost7720_getNumChans: session " + std::to_string(a) + " is not open");
    EXPECT_EQ(ost7720_close(a), sim::err_invalid_session);
    EXPECT_NE(simtest::open_both(), a);  // never the closed handle again
    EXPECT_EQ(ost7720_close(0), sim::err_no_session);
    EXPECT_EQ(details(0), "ost7720_close: session handle 0: no session is open");
    int32_t x = 0, y = 0, z = 0;
    ASSERT_EQ(ost7720_initA("VXI0::8::INSTR", 1, 1, &x), 0);
    ASSERT_EQ(ost7720_initB3("VXI0::8::INSTR", 1, 1, &y), 0);
    ASSERT_EQ(ost7720_initC("VXI0::8::INSTR", 1, 1, &z), 0);
    EXPECT_EQ(x, y);
    EXPECT_EQ(y, z);
    ASSERT_EQ(ost7720_initC("VXI0::8::INSTR", 1, 1, &x), 0);  // alone: a session of its own
    EXPECT_NE(x, z);

    // Channel groups: applied to every member, read from the first, owned by their session.
    int32_t s = b, other = simtest::open_both(), g = 0, empty = 0, mixed = 0, active = 0;
    const int32_t members[3] = {3, 1, 3}, bad[3] = {1, 17, 2}, kinds[2] = {1, 4097};
    ASSERT_EQ(ost7720_createChannelGroup(s, 3, members, &g), 0);
    ASSERT_EQ(ost7720_createChannelGroup(s, 0, nullptr, &empty), 0);
    EXPECT_GE(std::min(g, empty), 0x10000);  // above every channel id
    ASSERT_EQ(ost7720_setCoupling(s, 1, 100), 0);
    EXPECT_EQ(get(ost7720_getCoupling, s, g), 101);  // member 3 comes first
    ASSERT_EQ(ost7720_setRange(s, g, 0.5), 0);
    EXPECT_EQ(get(ost7720_getRange, s, 1), 0.5);
    EXPECT_EQ(get(ost7720_getRange, s, 2), 2.0);
    EXPECT_EQ(ost7720_getActive(s, empty, &active), sim::err_invalid_channel);
    EXPECT_EQ(ost7720_setRange(other, g, 1.0), sim::err_invalid_channel);
    EXPECT_EQ(ost7720_createChannelGroup(s, 3, bad, &g), sim::err_invalid_channel);
    EXPECT_EQ(details(s), "ost7720_createChannelGroup: channel 17 is not in session " + std::to_string(s));
    // An input-only setting on an input and a source changes nothing; one both kinds have applies.
    ASSERT_EQ(ost7720_createChannelGroup(s, 2, kinds, &mixed), 0);
    EXPECT_EQ(ost7720_setCoupling(s, mixed, 101), sim::err_wrong_channel_type);
    EXPECT_EQ(get(ost7720_getCoupling, s, 1), 100);
    EXPECT_EQ(ost7720_setActive(s, mixed, 421), 0);
    EXPECT_EQ(get(ost7720_getActive, s, 4097), 421);
    ASSERT_EQ(ost7720_deleteAllChanGroups(s), 0);
    EXPECT_EQ(ost7720_setRange(s, mixed, 1.0), sim::err_invalid_channel);
    // Resource strings are parsed strictly.
    const int32_t syntax = sim::err_resource_syntax, not_found = sim::err_resource_not_found;
    // clang-format off
    const struct { const char* resource; int32_t status; const char* reason; } cases[] = {
        {"", syntax, "ost7720_init: empty resource string"}, {"VXI1::8::INSTR", not_found, "unknown interface"},
        {"VXI0::16,24::INSTR", not_found, "no module at address 24"}, {"VXI0::8::INSTR ", syntax, "::INSTR"},
        {"VXI0:8::INSTR", syntax, "is not interface::address::INSTR"}, {"VXI0::08::INSTR", syntax, "\"08\""},
        {"VXI0::256::INSTR", syntax, "not a number 1..255"}, {"VXI0::16,8,16::INSTR", syntax, "address 16 repeated"}};
    // clang-format on
    for (const auto& c : cases) {
        int32_t h = 77;
        EXPECT_EQ(ost7720_init(c.resource, 1, 1, &h), c.status) << c.resource;
        EXPECT_EQ(h, 0);
        EXPECT_NE(details(0).find(c.reason), std::string::npos) << details(0);
    }
    s = 77;  // the staged calls open single modules only
    EXPECT_EQ(ost7720_initA("VXI0::16,8::INSTR", 1, 1, &s), syntax);
    EXPECT_NE(details(0).find("ost7720_initA: opens one module"), std::string::npos) << details(0);
    EXPECT_EQ(ost7720_init("VXI0::8::INSTR", 1, 1, nullptr), sim::err_null_pointer);
}
