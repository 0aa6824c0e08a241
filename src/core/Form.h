// Base of every window: a top-level widget whose geometry is read and set in twips
// (1/1440 inch), the unit of all layout constants. A twip value is rounded to whole pixels
// when set and read back as pixels times twips per pixel.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class Form : public QWidget {
    Q_OBJECT
  public:
    explicit Form(const QString& caption);

    // Outer frame, in twips.
    double Top() const;
    double Left() const;
    double Width() const;
    double Height() const;
    void setTop(double twips);
    void setLeft(double twips);
    void setWidth(double twips);
    void setHeight(double twips);

    // Inner area, in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Size of a text in the window's own font, in twips.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    double twips_per_pixel_x() const;
    double twips_per_pixel_y() const;

    // Lays the controls out for the current size.
    virtual void Form_Resize() {}

    // Runs Form_Resize once; size changes made while it runs (or while layout is held) do
    // not run it again. The resize event and switch_page come through here.
    void run_resize();
    void hold_layout(bool hold) { layout_held_ = hold; }

    // A page's keys: Enter presses ok (or the push button that has the focus, as in any dialog)
    // and Esc runs cancel. Closing the window through the window manager runs cancel too, so a
    // page always hands its place back to the main window. A window without them ignores a
    // close request: only the main window's close ends the panel.
    void set_page_keys(QAbstractButton* ok, std::function<void()> cancel);
    // Tab's order over the page's controls (see set_tab_chain in core/tab_chain.h).
    void set_tab_chain(std::vector<QWidget*> chain);
    // Each showing of a page starts on the first control of its chain.
    void focus_first();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPointer<QAbstractButton> ok_;
    std::function<void()> cancel_;
    std::vector<QWidget*> chain_;
    bool in_resize_ = false;
    bool layout_held_ = false;
    // TextWidth's measurements in pixels, for the font they were made in.
    mutable QHash<QString, int> text_widths_;
    mutable QFont widths_font_;
};

// Control geometry in twips, relative to the control's parent, using the form's scale.
namespace twips {
double left(const QWidget* control);
double top(const QWidget* control);
double width(const QWidget* control);
double height(const QWidget* control);
void set_left(QWidget* control, double value);
void set_top(QWidget* control, double value);
void set_width(QWidget* control, double value);
void set_height(QWidget* control, double value);
}  // namespace twips

// One window takes over another's place: position and size, shown, laid out, enabled; the
// source is hidden and disabled.
void switch_page(Form& source, Form& target);
