// The main window: the trace display, the run buttons and the page buttons.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>

#include "core/Form.h"
#include "display/PictureBox.h"
#include "display/ReadoutBand.h"
#include "display/x_axis.h"

class MainFrm : public Form {
    Q_OBJECT
  public:
    MainFrm();
    ~MainFrm() override;

    // The program's entry: sizes the window, sets the defaults, finds the modules, opens the
    // session and draws the (empty) traces.
    void Form_Load();
    void Form_Resize() override;

    void trace_update();
    void hightxt_Change(int16_t Index);
    void lowtxt_Change(int16_t Index);

    // Run control
    void GoBtn_Click();
    void TriggerBtn_Click();
    void MainTimer_Timer();
    void setup_data_wait();
    void stop_measurement();

    // Page buttons
    void MeasBtn_Click();
    void InpBtn_Click();
    void SrcBtn_Click();
    void DispBtn_Click();
    void VxiBtn_Click();

    void ExitBtn_Click();

    QTimer* MainTimer;
    QPushButton* TriggerBtn;
    std::array<QLineEdit*, 4> LowTxt{};
    std::array<QLineEdit*, 4> HighTxt{};
    std::array<PictureBox*, 4> CRTpic{};
    std::array<QLabel*, 4> ChanLbl{};
    QPushButton* VxiBtn;
    QPushButton* GoBtn;
    QPushButton* ExitBtn;
    QPushButton* MeasBtn;
    QPushButton* DispBtn;
    QPushButton* SrcBtn;
    QPushButton* InpBtn;

    // The band under the traces (axis, reading under the pointer, progress) and the x range
    // the pictures show.
    std::unique_ptr<ReadoutBand> band;
    XRange x_range;
    // The span of the block the pictures show, which places its samples in time or frequency
    // until the next block is read, whatever span the Measurement page sets meanwhile.
    double shown_span = 20000.0;
    // Back to the whole block, drawn again.
    void show_whole_block();

  protected:
    // Closing the main window ends the program like Exit.
    void closeEvent(QCloseEvent* event) override;
    // The pointer over the pictures: reading, marker, wheel zoom, drag, double click.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Sets a scale box's text; when the text is already there (no change event), runs the
    // change handler all the same, so the box's value always reaches its slot.
    void fill_scale_box(QLineEdit* box, const QString& text, int16_t position, bool high);
    void scale_box_changed(QLineEdit* box, std::array<double, 5>& limits, int16_t position);

    // The trace slot shown at each display position (a position not in use maps to itself).
    // The scale boxes beside a picture show and set that picture's slot.
    std::array<int, 4> slot_at_{0, 1, 2, 3};
    // The slot and channel whose samples each picture shows; slot -1 for none.
    std::array<int, 4> drawn_slot_{-1, -1, -1, -1};
    std::array<int32_t, 4> drawn_channel_{};
    int rewrite_depth_ = 0;

    // Draws slot t's block into the picture at position i over the x range.
    void plot_slot(int i, int t, int32_t npts);
    // The axis texts for the pictures shown, after they were drawn.
    void update_axis(int count);
    // The reading and marker for the pointer at pos over the picture at position i; gone for -1.
    void point_at(int i, QPointF pos);
    QString x_text(int32_t sample) const;
    // Draws the shown pictures again after the x range changed, and the reading with them.
    void redraw_range();
    int pointer_pic_ = -1;
    QPointF pointer_pos_;
    bool dragging_ = false;
    QPointF drag_from_;
    int32_t npts_ = 0;  // the point count of the pictures' drawing
    int count_ = 0;     // pictures shown
};
