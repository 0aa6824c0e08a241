// The call log the panel's tests read, failure injection and the error texts (the trace file: tests/driver).
#include "sim_test_util.h"

using simtest::details;
using simtest::EnvVar;
using Texts = std::vector<std::string>;

TEST(SimTrace, TheLogKeepsCallsInjectedFailuresCountDownOrLastAndEveryStatusHasATextThatFits) {
    // Reset leaves the log holding only the calls made after it, which is why exactly four names
    // follow.
    sim::reset();
    simtest::find();
    int32_t s = simtest::open_both();
    ost7720_close(s);
    // The second close fails on the closed handle but is still logged, with its status -1101.
    ost7720_close(s);
    ASSERT_EQ(sim::call_names(), (Texts{"ost7720_find", "ost7720_init", "ost7720_close", "ost7720_close"}));
    // The line gives the scalar arguments, the status after "->", and the values written out after
    // "=>".
    EXPECT_EQ(sim::call_log()[0].line(), "ost7720_find(0, 50, 10) -> 0 => [2], 2, \"VXI0\"");
    // After reset the first session opened is handle 1.
    EXPECT_EQ(sim::call_log()[3].line(), "ost7720_close(1) -> -1101");

    s = simtest::open_both();
    // Count 2: the next two setBlocksize calls fail, then calls behave normally again.
    sim::fail("ost7720_setBlocksize", -77, 2);
    EXPECT_EQ(ost7720_setBlocksize(s, 1, 4096), -77);
    EXPECT_EQ(details(s), "ost7720_setBlocksize: simulated failure (status -77)");
    EXPECT_EQ(ost7720_setBlocksize(s, 1, 4096), -77);
    // The injected failures changed nothing, so the power-on 1024 remains.
    EXPECT_EQ(simtest::get(ost7720_getBlocksize, s, 1), 1024);
    EXPECT_EQ(ost7720_setBlocksize(s, 1, 4096), 0);
    EXPECT_EQ(simtest::get(ost7720_getBlocksize, s, 1), 4096);
    // With no count the failure repeats on every call until clear_failures.
    sim::fail("ost7720_getSpan", sim::err_no_data);
    double span = -1;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ost7720_getSpan(s, 1, &span), sim::err_no_data);
    EXPECT_EQ(span, -1);  // no out-value written
    EXPECT_EQ(sim::call_log().back().line(), "ost7720_getSpan(" + std::to_string(s) + ", 1) -> -1302");
    sim::clear_failures();
    EXPECT_EQ(ost7720_getSpan(s, 1, &span), 0);
    EXPECT_EQ(span, 20000);

    // The same from the environment, and the lists it refuses.
    EnvVar fail("OST7720_SIM_FAIL", "ost7720_getSpan:-5:1,ost7720_close:-9");
    // Entries are name:status or name:status:count. getSpan fails once, while close has no count
    // and keeps failing.
    sim::reset_from_environment();
    s = simtest::open_both();
    EXPECT_EQ(ost7720_getSpan(s, 1, &span), -5);
    EXPECT_EQ(ost7720_getSpan(s, 1, &span), 0);
    EXPECT_EQ(ost7720_close(s), -9);
    EXPECT_EQ(ost7720_close(s), -9);
    // Each value is refused: unknown call, missing status, non-number, zero count, extra field,
    // trailing comma, status beyond int32.
    for (const char* value : {"ost7720_nothing:-5", "ost7720_close", "ost7720_close:x", "ost7720_close:-5:0",
                              "ost7720_close:-5:1:2", "ost7720_close:-5,", "ost7720_close:99999999999"}) {
        EnvVar env("OST7720_SIM_FAIL", value);
        sim::reset_from_environment();
        // A refused list surfaces at the next call as a configuration error.
        EXPECT_EQ(simtest::find().status, sim::err_configuration) << value;
        EXPECT_NE(details(0).find("OST7720_SIM_FAIL: failure"), std::string::npos) << details(0);
    }
    sim::reset();
    s = simtest::open_both();  // every status has a text, and the texts fit their buffers
    char msg[300];
    // Unknown negative statuses read as errors and positive ones as warnings. INT32_MIN is printed
    // in full.
    const std::pair<int32_t, const char*> texts[] = {{0, "No error"},
                                                     {-77, "Unknown error code -77"},
                                                     {12, "Unknown warning code 12"},
                                                     {INT32_MIN, "Unknown error code -2147483648"}};
    for (const auto& [status, text] : texts) {
        ASSERT_EQ(ost7720_error_message(s, status, msg), 0);
        EXPECT_STREQ(msg, text);
    }
    // Every error text fits the 250-character discovery buffer.
    for (int32_t status = -2000; status <= 10; ++status) {
        // Filling with '#' makes any byte written past the text detectable.
        std::memset(msg, '#', sizeof msg);
        ASSERT_EQ(ost7720_error_message(0, status, msg), 0);
        ASSERT_LE(std::strlen(msg), 249u) << status;
        // Bytes 256..299 stay untouched, so no text writes beyond the first 256 bytes.
        ASSERT_EQ(std::string(msg + 256, 44), std::string(44, '#')) << status;
    }

    // The refused span leaves a details text; its status is not needed here.
    ost7720_setSpan(s, 1, 30000);
    std::string buf(40, '#');  // details cut to the size given, NUL-ended, nothing past it written
    ASSERT_EQ(ost7720_errorDetails(s, buf.data(), 10), 0);
    ASSERT_EQ(ost7720_errorDetails(s, buf.data() + 20, 1), 0);
    EXPECT_EQ(ost7720_errorDetails(s, buf.data() + 30, 0), sim::err_invalid_count);
    // Size 10 kept nine characters and a NUL, size 1 only a NUL, and size 0 wrote nothing at
    // offset 30.
    EXPECT_EQ(buf, std::string("ost7720_s\0", 10) + std::string(10, '#') + '\0' + std::string(19, '#'));
    EXPECT_EQ(ost7720_errorDetails(s, nullptr, 100), sim::err_null_pointer);
}
