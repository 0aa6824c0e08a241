// The Display Controls page: which channel each trace shows and the trace files.
#include "page_fixture.h"

namespace {

class DispFrmTest : public PageTest {
  protected:
    DispFrm& open() {
        main().DispBtn_Click();
        return forms::get<DispFrm>();
    }
    static Texts shown(const DispFrm& page) {
        Texts out;
        for (const QComboBox* box : page.TrcChanCmbo)
            out.push_back(text(box));
        return out;
    }
};

TEST_F(DispFrmTest,
       OkStoresChannelsAndFilesCancelAndResizeDropEditsTypedChannelsAreRoundedAndTheListHoldsEveryInput) {
    DispFrm& page = open();
    EXPECT_EQ(shown(page), (Texts{"1", "OFF", "OFF", "OFF"}));
    EXPECT_EQ(page_check::layout_faults(&page), Texts{});
    type(page.TrcChanCmbo[0], "OFF");
    type(page.TrcChanCmbo[1], "3");
    type(page.Text1[1], "/tmp/trace two.txt");
    click(page.doneBtn);
    EXPECT_EQ(global::trace_channel, (std::array<int32_t, 5>{0, 3, 0, 0, 0}));
    EXPECT_EQ(global::trace_file[1], "/tmp/trace two.txt");
    // One trace, labelled with its channel, at the top.
    EXPECT_EQ(text(main().ChanLbl[0]), "Chan 3");
    EXPECT_FALSE(main().CRTpic[1]->isVisible());

    open();
    type(page.TrcChanCmbo[1], "9");
    type(page.Text1[1], "second.txt");
    page.resize(page.width() + 40, page.height() + 30);
    EXPECT_EQ(text(page.Text1[1]), "/tmp/trace two.txt");
    type(page.TrcChanCmbo[0], "6");
    click(page.cancelBtn);
    EXPECT_EQ(global::trace_channel, (std::array<int32_t, 5>{0, 3, 0, 0, 0}));
    EXPECT_EQ(shown(open()), (Texts{"OFF", "3", "OFF", "OFF"}));

    // Halves go to the even neighbour, text without a leading number is off, a number past the
    // inputs is kept, and one no channel id can hold is off rather than another channel.
    const std::pair<const char*, int32_t> cases[] = {{"2.5", 2},   {"3.5", 4}, {"Chan 5", 0},
                                                     {" 7abc", 7}, {"17", 17}, {"-3000000000", 0}};
    for (const auto& [typed, channel] : cases) {
        type(open().TrcChanCmbo[2], typed);
        click(page.doneBtn);
        EXPECT_EQ(global::trace_channel[2], channel) << '"' << typed << '"';
    }
    EXPECT_EQ(text(open().TrcChanCmbo[2]), "-3000000000");  // the box keeps what was typed
    start({{8, 2, 0, 0, 8}});
    EXPECT_EQ(items(open().TrcChanCmbo[3]), (Texts{"OFF", "1", "2"}));
}

}  // namespace
