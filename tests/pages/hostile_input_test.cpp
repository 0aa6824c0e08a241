// Hostile texts pasted into every box of every page, then OK or Apply: no crash, only values the
// page allows reach the driver, no channel number wraps round to another, and a run still works.
#include <QTemporaryDir>
#include <cfloat>
#include <filesystem>
#include <set>

#include "page_fixture.h"

namespace {

// One text of each kind. 2^16 + 2 and 2^32 + 2 wrap round to 2, a channel and a source that
// exist; 65538 fits a trace channel, past the inputs.
// clang-format off
const QString hostile[] = {"   ", "-1e308", "nan", "1,5", "65538", "4294967298", QString("1234567890").repeated(10000),
                           QString::fromUtf8("\u03a9\u00b2\u00b5")};

// Every set call carries a value the pages allow (a known code, a number within the limits) to one
// of these channels (setActive to any: one source on switches the others off).
void expect_allowed(const std::set<int32_t>& channels = {}) {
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
        if (!channels.empty() && c.name.starts_with("ost7720_set") && c.name != "ost7720_setActive") {
            EXPECT_TRUE(channels.count(std::atoi(c.args.at(1).c_str()))) << c.line();
        }
    }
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
    std::filesystem::path old_dir_ = std::filesystem::current_path();
    QTemporaryDir dir_;
};

TEST_F(HostileInputTest, EveryBoxOfEveryPageSendsOnlyAllowedValuesAndRunsGoOn) {
    DispFrm& disp = forms::get<DispFrm>();
    MeasFrm& meas = forms::get<MeasFrm>();
    InputFrm& input = forms::get<InputFrm>();
    SrcFrm& src = forms::get<SrcFrm>();
    const struct {
        QAbstractButton *open, *press, *cancel;
        Form& page;
    } pages[] = {{main().DispBtn, disp.doneBtn, disp.cancelBtn, disp},
                 {main().MeasBtn, meas.doneBtn, meas.cancelBtn, meas},
                 {main().InpBtn, input.doneBtn, input.cancelBtn, input},
                 {main().SrcBtn, src.ApplyBtn, src.cancelBtn, src}};
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.left(12).toStdString());
        global::blocksize = 1024;
        global::span = 20000;
        global::all_channels_match = global::flag_false;  // the Input page's channel box in use
        for (const auto& p : pages)
            for (QLineEdit* box : p.page.findChildren<QLineEdit*>()) {
                click(p.open);
                box->selectAll();
                box->insert(text);  // what a paste does
                ASSERT_EQ(box->text(), text.left(32767));
                sim::clear_call_log();
                click(p.press);
                // Channel 1 or source 1, or channel 0 that the driver refuses; none of the
                // numbers names another. A trace channel is off, 1 as before, or the number.
                expect_allowed({0, 1, global::source_ids[0]});
                for (int32_t channel : global::trace_channel)
                    EXPECT_TRUE(channel == 0 || channel == 1 || channel == 65538) << channel;
                EXPECT_TRUE(global::blocksize >= 1 && global::span > 0 && global::span < 76801);
                input.cur_chan = 1;
                src.cur_src = 1;
                if (p.cancel->isVisible())
                    click(p.cancel);
            }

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
