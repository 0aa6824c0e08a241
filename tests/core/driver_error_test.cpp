// The driver-error report, the cleaning of driver texts, and the end of the program.
#include "core/global.h"
#include "core/shutdown.h"
#include "core/windows.h"
#include "display/MainFrm.h"
#include "ost7720.h"
#include "panel_fixture.h"

namespace {

TEST(CleanDriverText, KeepsTextBeforeNulMakesControlsBlanksAndTrims) {
    // clang-format off
    for (auto [text, expected] : {std::pair{std::string("  Invalid session\0      ", 24), "Invalid session"},
             {std::string("a\tb\nc\rd\r\n\0", 10), "a b c d"}, {std::string("caf\xc3\xa9\x7f!\0", 8), "caf   !"},
             {"no terminator", ""}, {std::string("\0after", 6), ""}, {std::string("x\0y\0", 4), "x"}}) {
        // clang-format on
        clean_driver_text(text);
        EXPECT_EQ(text, expected);
    }
}

class DriverErrorTest : public PanelTest {};

TEST_F(DriverErrorTest, ReportShowsNameCodeTextAndDetailsAndYesReturns) {
    // A refused setting leaves details behind; the report shows them on their own line.
    ASSERT_EQ(ost7720_init("VXI0::8::INSTR", 1, 1, &global::session), 0);
    const int32_t code = ost7720_setBlocksize(global::session, 1, -5);
    std::string text(256, ' '), details(100, ' ');
    ost7720_error_message(0, code, text.data());
    ost7720_errorDetails(global::session, details.data(), 100);
    clean_driver_text(text);
    clean_driver_text(details);
    ASSERT_FALSE(details.empty());
    report_driver_error("ost7720_setBlocksize", code);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, dialogs::Kind::question);
    EXPECT_EQ(messages[0].text,
              "The Ostrana K7720 Plug&Play library has reported an error\r\n"
              "ost7720_32.dll: ost7720_setBlocksize returned " +
                  std::to_string(code) + " " + text + "\r\n" + details +
                  "\r\n\r\nPress Yes to continue or No to exit the Soft Front Panel");
    // Without the driver's texts the report still shows.
    sim::fail("ost7720_error_message", -1);
    sim::fail("ost7720_errorDetails", -1);
    report_driver_error("ost7720_close", -1074000000);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(
        messages[1].text.starts_with("The Ostrana K7720 Plug&Play library has reported an error\r\n"
                                     "ost7720_32.dll: ost7720_close returned -1074000000 "));
}

// A failing close at Exit or on closing the main window is reported, and either answer ends the
// program. (No ending it at once, and a clean Exit, are run end to end.)
TEST_F(DriverErrorTest, AFailingCloseIsReportedAndEitherAnswerEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MainFrm& main = forms::get<MainFrm>();
    main.Form_Load();
    for (const auto& [by_exit, answer] :
         {std::pair{false, dialogs::Answer::yes}, {true, dialogs::Answer::no}}) {
        EXPECT_EXIT(
            {
                sim::fail("ost7720_close", -1074003951);
                dialogs::set_responder([answer](dialogs::Kind, const std::string& text) {
                    const bool close = text.find("ost7720_close returned ") != std::string::npos;
                    fprintf(stderr, close ? "CLOSE-REPORTED" : "?");
                    return answer;
                });
                if (by_exit)
                    PanelTest::click(main.ExitBtn);
                else
                    main.close();
                fprintf(stderr, "RETURNED");
            },
            testing::ExitedWithCode(0), "^CLOSE-REPORTED$");
    }
}

}  // namespace
