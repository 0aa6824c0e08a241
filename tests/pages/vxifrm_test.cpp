// The VXI setup page: the module rows, the choice of modules and the session opened again over them.
#include "page_fixture.h"

namespace {

class VxiFrmTest : public PageTest {
  protected:
    VxiFrm& open(const std::vector<sim::ModuleConfig>& system, bool fail_memory_query = false) {
        forms::destroy_all();
        use_system(system);
        if (fail_memory_query)  // the first module's, at start-up
            sim::fail("ost7720_getHWConfig", -1074003951, 1);
        main().Form_Load();
        main().VxiBtn_Click();
        return forms::get<VxiFrm>();
    }
};

TEST_F(VxiFrmTest, OneRowPerModuleUnderTheHeadsAndNoCancel) {
    VxiFrm& page = open({{8, 8, 1, 2, 8}, {16, 4, 2, 0, 32}}, true);
    auto row = [&page](size_t i) {
        return Texts{text(page.LALbl[i]),   page.UseCkbx[i]->text().toStdString(),
                     text(page.InpLbl[i]),  text(page.SrcLbl[i]),
                     text(page.TachLbl[i]), text(page.MemLbl[i])};
    };
    ASSERT_EQ(page.LALbl.size(), 3u);
    EXPECT_TRUE(page.UseCkbx[0]->isHidden());
    EXPECT_EQ(row(0), (Texts{"Address", "Check1", "Inputs", "Sources", "Tachs", "Memory"}));
    // A memory query that failed reads "unknown"; the other module's is unaffected.
    EXPECT_EQ(row(1), (Texts{"8", "Active", "8", "1", "2", "unknown"}));
    EXPECT_EQ(row(2), (Texts{"16", "Active", "4", "2", "0", " 32 MByte"}));
    EXPECT_EQ(text(page.RNameTxt), "VXI0");
    EXPECT_EQ(text(page.revtxt), global::driver_revision);
    EXPECT_TRUE(messages.empty());
    // Cancel never shows, even after a resize.
    page.cancelBtn->show();
    page.resize(page.width() + 20, page.height());
    EXPECT_TRUE(page.cancelBtn->isHidden());
    // Rows a twentieth of the height below sixteen modules, count + 10 from then, and they end
    // above OK where a twentieth would reach it (fifteen modules in 700 px).
    for (const auto& [modules, height, row] : {std::tuple{2, 780, 39}, {15, 700, 31}, {16, 780, 30}}) {
        std::vector<sim::ModuleConfig> system;
        for (int32_t m = 1; m <= modules; ++m)
            system.push_back({m * 8, 8, m % 2, 0, 8});
        VxiFrm& many = open(system);
        many.resize(900, height);
        EXPECT_EQ(many.LALbl[2]->y() - many.LALbl[1]->y(), row) << modules;
        EXPECT_LT(many.LALbl[modules]->geometry().bottom(), many.doneBtn->y()) << modules;
        EXPECT_EQ(page_check::layout_faults(&many), Texts{});
    }
}

TEST_F(VxiFrmTest, UncheckedModuleLeavesTheSessionAfterOkAndNoModuleOpensNoSession) {
    VxiFrm& page = open({{8, 8, 1, 2, 8}, {16, 4, 2, 0, 32}});
    sim::clear_call_log();
    click(page.UseCkbx[1]);
    EXPECT_EQ(page.UseCkbx[1]->text().toStdString(), "Inactive");
    EXPECT_TRUE(sim::call_log().empty());  // reaches the module only with OK
    click(page.doneBtn);
    EXPECT_EQ(sim::call_names().front(), "ost7720_close");  // then a session as at start-up
    EXPECT_EQ(sim::call_log()[1].args.at(0), "\"VXI0::16::INSTR\"");
    EXPECT_EQ(global::input_ids, (std::vector<int32_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(global::all_ids, (std::vector<int32_t>{1, 2, 3, 4, 4097, 4098, 0}));
    EXPECT_TRUE(messages.empty());

    // Taken in again, both modules are listed from the last found to the first.
    main().VxiBtn_Click();
    click(page.UseCkbx[1]);
    sim::clear_call_log();
    click(page.doneBtn);
    EXPECT_EQ(sim::call_log()[1].args.at(0), "\"VXI0::16,8::INSTR\"");
    EXPECT_EQ(global::num_inputs, 12);

    // None in use: no session; whatever the driver answers for it is reported, and Go goes on.
    main().VxiBtn_Click();
    click_all({page.UseCkbx[1], page.UseCkbx[2]});
    sim::clear_call_log();
    click(page.doneBtn);
    EXPECT_EQ(count("init"), 0);
    EXPECT_EQ(global::session, 0);
    EXPECT_EQ(global::num_inputs, 0);
    for (const Message& m : messages)
        EXPECT_EQ(m.kind, dialogs::Kind::question) << m.text;
    main().GoBtn_Click();
    main().stop_measurement();
    EXPECT_TRUE(main().isVisible());
}

TEST_F(VxiFrmTest, OkShowsWaitWithTheBusyCursorWhileTheSessionReopens) {
    VxiFrm& page = open({{8, 8, 1, 2, 8}});
    // A failing init raises its report in the middle of the re-open: look at the button then.
    sim::fail("ost7720_init", -1074003951, 1);
    std::string caption;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    dialogs::set_responder([&](dialogs::Kind, const std::string&) {
        caption = page.doneBtn->text().toStdString();
        cursor = page.doneBtn->cursor().shape();
        return dialogs::Answer::yes;
    });
    click(page.doneBtn);
    EXPECT_EQ(caption, "WAIT");
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(page.doneBtn->text().toStdString(), "OK");
    EXPECT_FALSE(page.doneBtn->testAttribute(Qt::WA_SetCursor));
}

}  // namespace
