// Tall buttons painted on the panel's one thread.
#pragma once

#include <QPushButton>

// Gives the button the application's look, with its bevel drawn in bands of fewer than 96 rows.
// Qt blends a style's cached bevel of 96 rows or more on its thread pool, and waking the pool
// and waiting for it costs more than the blend: the Go button, repainted twice per block, spent
// a tenth of the 1024-point timer tick there. The pixels are the style's own.
void paint_bevel_on_one_thread(QPushButton* button);
