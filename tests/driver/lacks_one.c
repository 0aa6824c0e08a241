/* A driver library for the panel's tests that lacks one of the 80 functions: every name is
   defined but ost7720_triggerMeasure, which is misspelt. The panel must refuse it before any call. */
#include "ost7720_functions.h"

#define ost7720_triggerMeasure ost7720_triggerMeasur
#define K7720_STUB(name) \
    int name(void) { return -1; }
OST7720_FUNCTION_NAMES(K7720_STUB)
