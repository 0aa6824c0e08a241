// The Measurement Control page: what it shows, what OK takes and refuses, and the repeat notice.
#include "page_fixture.h"

namespace {

using global::flag_false;
using global::flag_true;

class MeasFrmTest : public PageTest {
  protected:
    MeasFrm& open() {
        main().MeasBtn_Click();
        return forms::get<MeasFrm>();
    }
    static std::vector<double> stored() {  // single block, block mode, trigger, domain, multi, size, span
        using namespace global;
        // clang-format off
        return {double(single_block), double(block_mode), double(trigger_source), double(domain),
                double(multi_mainframe), double(blocksize), span};
        // clang-format on
    }
    // The captions of the options checked.
    static Texts checked(const MeasFrm& p) {
        Texts out;
        for (const QAbstractButton* b : std::initializer_list<const QAbstractButton*>{
                 p.SingleBtn, p.RepeatBtn, p.BlockBtn, p.ContBtn, p.AutoBtn, p.ManualBtn, p.InputBtn,
                 p.SourceBtn, p.TimeBtn, p.FreqBtn, p.mmcheck})
            if (b->isChecked())
                out.push_back(b->text().toStdString());
        return out;
    }
};

TEST_F(MeasFrmTest, OpeningShowsTheStoredSettingsCancelKeepsThemAndOkStoresThem) {
    MeasFrm& page = open();
    EXPECT_EQ(checked(page), (Texts{"Single Block", "Block ", "Auto", "Time"}));
    EXPECT_EQ(text(page.BlocksizeTxt) + text(page.SpanTxt), " 1024 20000");
    EXPECT_EQ(page_check::layout_faults(&page), Texts{});
    click_all({page.RepeatBtn, page.ContBtn, page.SourceBtn, page.FreqBtn, page.mmcheck});
    type(page.BlocksizeTxt, "8192");
    click(page.cancelBtn);
    EXPECT_EQ(stored(), (std::vector<double>{flag_true, flag_true, 0, 0, 0, 1024, 20000}));

    click_all({open().RepeatBtn, page.ContBtn, page.ManualBtn, page.FreqBtn});
    type(page.BlocksizeTxt, "2048.5");  // the half goes to the even neighbour
    type(page.SpanTxt, "12800.5");
    click(page.doneBtn);
    EXPECT_EQ(stored(), (std::vector<double>{flag_false, flag_false, 1, 1, 0, 2048, 12800.5}));
    EXPECT_EQ(checked(open()), (Texts{"Repeat", "Continous", "Manual", "Frequency"}));
    EXPECT_EQ(text(page.SpanTxt), " 12800.5");
    click_all({page.InputBtn, page.doneBtn});
    EXPECT_EQ(global::trigger_source, 2);
    click_all({open().SourceBtn, page.doneBtn});
    EXPECT_EQ(global::trigger_source, 3);
    EXPECT_TRUE(messages.empty());

    // Repeat with multi mainframe: one notice, and single block is kept.
    click_all({open().RepeatBtn, page.mmcheck, page.doneBtn});
    EXPECT_EQ(notices(), Texts{"Soft Front Panel does not support repeat and multi mainframe.\r\n\r\n"
                               "This is a limitation of this example program, not the Plug&Play library\r\n"
                               "\r\nRepeat has been turned off"});
    EXPECT_EQ(stored(), (std::vector<double>{flag_true, flag_false, 3, 1, 1, 2048, 12800.5}));
    EXPECT_EQ(checked(open()),
              (Texts{"Single Block", "Continous", "Source", "Frequency", "Multi Mainframe"}));
    click(page.doneBtn);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MeasFrmTest, RefusedBlockSizesAndSpansKeepTheStoredValues) {
    // The box typed in, what was typed, and what is stored (1024 and 20000 were there before).
    // clang-format off
    for (const auto& [span, typed, stored] : {std::tuple{false, "0.4", 1024.0}, {false, "abc", 1024.0},
             {false, "2147483648", 1024.0}, {false, "2147483647", 2147483647.0}, {false, "  511.5 points", 512.0},
             {true, "76801", 20000.0}, {true, "0", 20000.0}, {true, "76800.99", 76800.99}, {true, "51200 Hz", 51200.0}}) {
        // clang-format on
        global::blocksize = 1024;
        global::span = 20000.0;
        MeasFrm& page = open();
        type(span ? page.SpanTxt : page.BlocksizeTxt, typed);
        click(page.doneBtn);
        EXPECT_EQ(span ? global::span : global::blocksize, stored) << '"' << typed << '"';
    }
    EXPECT_TRUE(messages.empty());
}

}  // namespace
