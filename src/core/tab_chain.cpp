#include "core/tab_chain.h"

#include <QRadioButton>

namespace {

using Group = std::vector<QRadioButton*>;

// Only the checked button of the group is a Tab stop; a click still reaches every button.
void keep_one_stop(const Group& group) {
    QRadioButton* stop = group.front();
    for (QRadioButton* b : group)
        if (b->isChecked())
            stop = b;
    for (QRadioButton* b : group)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// Exclusive option buttons next to each other in the chain under one parent form one group.
std::vector<Group> option_groups(const std::vector<QWidget*>& chain) {
    std::vector<Group> groups;
    const QWidget* parent = nullptr;
    for (QWidget* w : chain) {
        auto* option = qobject_cast<QRadioButton*>(w);
        if (!option || !option->autoExclusive()) {
            parent = nullptr;
            continue;
        }
        if (option->parentWidget() != parent)
            groups.emplace_back();
        parent = option->parentWidget();
        groups.back().push_back(option);
    }
    return groups;
}

}  // namespace

void set_tab_chain(const std::vector<QWidget*>& chain) {
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    for (const Group& group : option_groups(chain)) {
        keep_one_stop(group);
        // Loading a page checks buttons from the panel state: the stop follows the check.
        for (QRadioButton* b : group)
            QObject::connect(b, &QRadioButton::toggled, b, [group] { keep_one_stop(group); });
    }
}

QWidget* first_tab_stop(const std::vector<QWidget*>& chain) {
    for (QWidget* w : chain)
        if (w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}
