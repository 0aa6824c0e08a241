// Hostile texts pasted into every text and combo box of every page and into the main window's
// scale boxes, then OK or Apply: nothing crashes, every value that reaches the driver is one the
// page allows (a code it knows, a number within its limits, never NaN), a channel number too big
// for its integer never wraps round to another channel or source, and a run still works after.
#include <QTemporaryDir>
#include <cfloat>
#include <filesystem>
#include <set>

#include "page_fixture.h"

namespace {

// One text of each kind and the number at its start, worked out by hand (beyond the double range:
// the largest double). 2^16 + 2 and 2^32 + 2 wrap round to 2, a channel and a source that exist.
// clang-format off
const std::vector<std::pair<QString, double>> hostile = {
    {"   ", 0}, {"-1e308", -1e308}, {"nan", 0}, {"1,5", 1}, {"65538", 65538}, {"4294967298", 4294967298.0},
    {QString("1234567890").repeated(10000), DBL_MAX}, {QString::fromUtf8("\u03a9\u00b2\u00b5"), 0}};

// Every set call carries a value the pages allow (a known code, a number within the limits) to
// one of these channels (setActive to any source when `sources`: one source on switches others off).
void expect_allowed(const std::set<int32_t>& channels = {}, bool sources = false) {
    static const std::vector<std::tuple<const char*, size_t, double, double>> rules = {
        {"setActive", 2, 420, 421}, {"setTriggerChannel", 2, 420, 421}, {"setSourceMode", 2, 170, 177},
        {"setSourceOutput", 2, 700, 704}, {"setSourceSum", 2, 190, 191}, {"setSourceCola", 2, 180, 181},
        {"setCoupling", 2, 100, 101}, {"setAntiAliasDigital", 2, 615, 616}, {"setTriggerSlope", 2, 410, 411},
        {"setInputMode", 2, 130, 134}, {"setTriggerMode", 2, 414, 415}, {"setTriggerLevel", 2, 416, 417},
        {"setTriggerLevel", 3, -DBL_MAX, DBL_MAX}, {"setRange", 2, 0, 20}, {"setRampRate", 2, 0, 100},
        {"setSineFreq", 2, 0, 25600}, {"setSinePhase", 2, -360, 360}, {"setSourceSeed", 2, 0, 255},
        {"setDutyCycle", 2, 0, 1}, {"setBlocksize", 2, 1, 2147483647}, {"setSpan", 2, 1e-300, 76800.999}};
    // clang-format on
    for (const sim::Call& c : sim::call_log()) {
        for (const auto& [name, arg, low, high] : rules)
            if (c.name == std::string("ost7720_") + name) {
                const double v = std::strtod(c.args.at(arg).c_str(), nullptr);
                EXPECT_TRUE(v >= low && v <= high) << c.line();
            }
        if (!channels.empty() && c.name.starts_with("ost7720_set") &&
            !(sources && c.name == "ost7720_setActive")) {
            EXPECT_TRUE(channels.count(std::atoi(c.args.at(1).c_str()))) << c.line();
        }
    }
}

void paste(QLineEdit* box, const QString& text) {
    box->selectAll();
    box->insert(text);  // what a paste does
}

class HostileInputTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        ASSERT_TRUE(dir_.isValid());  // hostile file names are written where the panel runs
        std::filesystem::current_path(dir_.path().toStdString());
        sim::use_virtual_clock();
    }
    void TearDown() override {
        std::filesystem::current_path(old_dir_);
        PageTest::TearDown();
    }
    // Opens the page, pastes the text into one box, presses the button, checks, leaves the page.
    template <class Page, class Check>
    void paste_and_press(QAbstractButton* open, Page& page, QLineEdit* box, const QString& text,
                         QAbstractButton* press, Check check) {
        click(open);
        paste(box, text);
        ASSERT_EQ(box->text(), text.left(32767));
        sim::clear_call_log();
        click(press);
        check();
        if (page.cancelBtn->isVisible())
            click(page.cancelBtn);
    }
    std::filesystem::path old_dir_ = std::filesystem::current_path();
    QTemporaryDir dir_;
};

TEST_F(HostileInputTest, EveryBoxOfEveryPageSendsOnlyAllowedValuesAndRunsGoOn) {
    DispFrm& disp = forms::get<DispFrm>();
    MeasFrm& meas = forms::get<MeasFrm>();
    InputFrm& input = forms::get<InputFrm>();
    SrcFrm& src = forms::get<SrcFrm>();
    const int32_t source1 = global::source_ids[0];
    for (const auto& [text, number] : hostile) {
        SCOPED_TRACE(text.left(12).toStdString());
        const bool fits16 = std::abs(number) <= 32767;
        for (size_t i = 0; i < 4; ++i)
            for (QLineEdit* box : {disp.TrcChanCmbo[i]->lineEdit(), disp.Text1[i]})
                paste_and_press(main().DispBtn, disp, box, text, disp.doneBtn, [&] {
                    EXPECT_TRUE(global::trace_channel[i] == 0 || global::trace_channel[i] == number);
                });
        global::blocksize = 1024;
        global::span = 20000;
        for (QLineEdit* box : {meas.BlocksizeTxt, meas.SpanTxt})
            paste_and_press(main().MeasBtn, meas, box, text, meas.doneBtn, [] {
                EXPECT_TRUE(global::blocksize >= 1 && global::span > 0 && global::span < 76801);
            });

        // One channel at a time, channel 1: the channel box names the channel written.
        global::all_channels_match = global::flag_false;
        std::vector<QLineEdit*> boxes = {input.RangeTxt, input.TrigLvlTxt, input.HystTxt};
        for (QComboBox* c : {input.ChnNumCmbo, input.CoupCmbo, input.DAACmbo, input.inpmodeCmbo,
                             input.TrigOnCmbo, input.TrigModeCmbo, input.TrigDirCmbo})
            boxes.push_back(c->lineEdit());
        for (QLineEdit* box : boxes)
            paste_and_press(main().InpBtn, input, box, text, input.doneBtn, [&] {
                expect_allowed({1, fits16 ? static_cast<int32_t>(number) : 1});
                input.cur_chan = 1;
            });

        // The source box names the source written; the others write source 1.
        boxes = {src.RampRateTxt, src.FreqTxt, src.PhaseTxt, src.SeedTxt, src.RangeTxt, src.DutyTxt};
        for (QComboBox* c : {src.SrcWhoCmbo, src.ActiveCmbo, src.ModeCmbo, src.OutputCmbo, src.SrcTrigCmbo,
                             src.ColaCmbo, src.SumCmbo})
            boxes.push_back(c->lineEdit());
        for (QLineEdit* box : boxes)
            paste_and_press(main().SrcBtn, src, box, text, src.ApplyBtn, [&] {
                expect_allowed({source1, fits16 && number == 2 ? global::source_ids[1] : source1}, true);
                src.cur_src = 1;
            });

        for (size_t position = 0; position < 4; ++position)
            for (QLineEdit* box : {main().HighTxt[position], main().LowTxt[position]}) {
                box->setEnabled(true);  // each redraw disables the boxes
                paste(box, text);
                EXPECT_TRUE(std::isfinite(global::trace_high[position] - global::trace_low[position]));
            }
        global::trace_high.fill(1.0);
        global::trace_low.fill(-1.0);

        // Go in Single Block, then a tick once the block is due: a block is read and the run ends.
        global::single_block = global::flag_true;
        sim::clear_call_log();
        click(main().GoBtn);
        sim::advance_clock(global::blocksize / (2.56 * global::span) + 1);
        main().MainTimer_Timer();
        EXPECT_EQ(global::running, global::flag_false);
        EXPECT_GT(count("readFloat64Data"), 0);
        expect_allowed();
    }
}

}  // namespace
