// What the page tests share: a started panel in a 900 x 700 main window. Clicking, typing and
// the call log read back come from PanelTest.
#pragma once

#include <QTest>

#include "core/global.h"
#include "core/windows.h"
#include "display/MainFrm.h"
#include "page_readability.h"
#include "panel_fixture.h"

class PageTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        start(sim::default_system());  // 16 inputs on two modules
    }

    void start(const std::vector<sim::ModuleConfig>& system) {
        forms::destroy_all();
        use_system(system);
        main().Form_Load();
        main().resize(900, 700);
        sim::clear_call_log();
    }

    static MainFrm& main() { return forms::get<MainFrm>(); }
};
