// Access keys for buttons whose captions are fixed texts.
#pragma once

#include <QChar>
#include <QPushButton>

// Alt and the letter press the button, and the button draws that letter of its caption
// underlined. Its text stays the caption as it is: no '&' is written into it.
void give_access_key(QPushButton* button, QChar letter);
