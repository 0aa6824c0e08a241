// The look of the panel's two tall buttons, Go and Exit.
#pragma once

#include <QPushButton>

// Gives the button the application's look, painted more cheaply, with the style's own pixels:
// - its bevel is blended in bands of fewer than 96 rows: Qt blends a style's cached bevel of 96
//   rows or more on its thread pool, and waking the pool and waiting for it costs more than the
//   blend;
// - the last few pictures of the button (bevel and caption) are kept, so that a caption it had
//   before is shown again by one blend. Go changes its caption twice per block, and drawing it
//   afresh each time was a tenth of the 1024-point timer tick.
void use_tall_button_style(QPushButton* button);
