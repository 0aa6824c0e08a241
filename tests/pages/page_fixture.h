// What the page tests share: the pages, and a started panel in a 900 x 700 main window.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "core/global.h"
#include "core/windows.h"
#include "display/MainFrm.h"
#include "ost7720.h"
#include "page_readability.h"
#include "pages/DispFrm.h"
#include "pages/InputFrm.h"
#include "pages/MeasFrm.h"
#include "pages/SrcFrm.h"
#include "pages/VxiFrm.h"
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
