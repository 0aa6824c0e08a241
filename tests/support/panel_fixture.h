// Every panel test starts here: the simulator on, the panel state cleared, no window alive, and a
// dialog responder that records each message and answers from a script; also clicks, typing and
// the call log read back.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "sim_control.h"

struct Message {
    dialogs::Kind kind;
    std::string text;
};

using Texts = std::vector<std::string>;

class PanelTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Powers the simulator on with these modules and clears the panel state.
    void use_system(const std::vector<sim::ModuleConfig>& modules);

    // Answers for the coming Yes/No questions, in order; Yes when none is left.
    void answer(dialogs::Answer a) { answers_.push_back(a); }

    // Types over the whole text, one key at a time; an empty text deletes it.
    static void type(QLineEdit* box, const char* text);
    static void type(QComboBox* box, const char* text) { type(box->lineEdit(), text); }
    static void click(QAbstractButton* b);
    static void click_all(std::initializer_list<QAbstractButton*> buttons) {
        for (QAbstractButton* b : buttons)
            click(b);
    }

    static std::string text(const QComboBox* box) { return box->currentText().toStdString(); }
    static std::string text(const QLineEdit* box) { return box->text().toStdString(); }
    static std::string text(const QLabel* label) { return label->text().toStdString(); }
    static Texts items(const QComboBox* box);

    // The logged calls whose name (without "ost7720_") starts with one of the prefixes, as
    // "setRange(channel, value)"; every one must carry the panel's session.
    static Texts calls(std::initializer_list<std::string> prefixes);
    // How many calls of ost7720_<name> the log holds.
    static int count(const std::string& name);
    Texts notices() const;

    std::vector<Message> messages;

  private:
    std::deque<dialogs::Answer> answers_;
};
