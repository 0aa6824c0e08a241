// The order in which Tab visits a window's controls.
#pragma once

#include <QWidget>
#include <vector>

// Tab visits the controls in the order given and wraps round. Option buttons of one group, given
// next to each other, are a single stop on whichever button is checked (the first when none is),
// so Tab never lands on an unchecked option where Space would change the setting.
void set_tab_chain(const std::vector<QWidget*>& chain);

// The first control of the chain that takes the focus from Tab now, or none.
QWidget* first_tab_stop(const std::vector<QWidget*>& chain);
